# Reads a saved page as a browser would: its bytes in the charset it declares
# (strictly), then its elements, which must close in the order they opened.
# Prints what is wrong and exits 1; exits 0 for a sound page.
import re
import sys
from html.parser import HTMLParser

VOID = {"area", "base", "br", "col", "hr", "img", "input", "link", "meta", "param", "wbr"}
# Elements whose end tag a page may leave out.
OPTIONAL_END = {"p", "li", "td", "th", "tr", "option"}


class Checker(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.stack = []
        self.errors = []

    def handle_starttag(self, tag, attrs):
        if tag not in VOID:
            self.stack.append(tag)

    def handle_endtag(self, tag):
        if tag in VOID:
            return
        while self.stack and self.stack[-1] != tag and self.stack[-1] in OPTIONAL_END:
            self.stack.pop()
        if not self.stack or self.stack[-1] != tag:
            self.errors.append("end tag </%s> closes %s at line %d" % (tag, self.stack[-1:] or "nothing", self.getpos()[0]))
            return
        self.stack.pop()


def main():
    data = open(sys.argv[1], "rb").read()
    head = data[:4096].decode("ascii", "replace")
    found = re.search(r"""charset=["']?([A-Za-z0-9_\-]+)""", head) or re.search(r"""encoding=["']([A-Za-z0-9_\-]+)""", head)
    # A page that declares nothing is read as a browser guesses it: UTF-8 when
    # it is valid UTF-8, else the Windows Japanese code page.
    charset = found.group(1) if found else "utf-8"
    if not found:
        try:
            data.decode("utf-8", "strict")
        except UnicodeDecodeError:
            charset = "cp932"
    # Browsers read every Shift_JIS label as the Windows code page.
    if charset.lower().replace("-", "_") in ("shift_jis", "sjis", "x_sjis", "windows_31j", "ms_kanji"):
        charset = "cp932"
    try:
        text = data.decode(charset, "strict")
    except (UnicodeDecodeError, LookupError) as e:
        print("not %s: %s" % (charset, e))
        return 1
    checker = Checker()
    checker.feed(text)
    checker.close()
    left = [t for t in checker.stack if t not in OPTIONAL_END]
    if left:
        checker.errors.append("left open: %s" % left)
    for e in checker.errors:
        print(e)
    return 1 if checker.errors else 0


sys.exit(main())
