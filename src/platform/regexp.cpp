// The regular-expression object on QRegularExpression: the CP932 text is
// converted to UTF-16 one character at a time so that every UTF-16 unit knows
// the byte it came from.
#include "platform/regexp.h"

#include "platform/codepage.h"
#include "platform/mbctype.h"

#include <QRegularExpression>
#include <QString>

#include <cstring>

namespace platform {

struct RegExp::Impl {
    QRegularExpression expression;
};

namespace {

const QString kStepLimit = QStringLiteral("(*LIMIT_MATCH=2000000)");

// The text as UTF-16 and, for each unit and one past the end, its byte offset.
// Every CP932 character is one unit of the Basic Multilingual Plane; a byte
// that decodes to nothing stands as U+FFFD for itself.
struct Utf16Text {
    QString text;
    std::vector<int> byteOf;
};

Utf16Text toUtf16(const char* bytes)
{
    Utf16Text out;
    const int length = bytes ? static_cast<int>(std::strlen(bytes)) : 0;
    out.text.reserve(length);
    out.byteOf.reserve(size_t(length) + 1);
    int i = 0;
    while (i < length) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        // ASCII goes in as it is: most text is ASCII, and a string made for
        // each character would cost more than the match.
        if (c < 0x80) {
            out.text += QChar(c);
            out.byteOf.push_back(i++);
            continue;
        }
        int size = _ismbblead(c) && i + 1 < length ? 2 : 1;
        QString ch = fromCp932(std::string_view(bytes + i, size));
        if (ch.size() != 1 || ch[0] == QChar::ReplacementCharacter) {
            ch = QString(QChar::ReplacementCharacter);
            size = 1;
        }
        out.text += ch;
        out.byteOf.push_back(i);
        i += size;
    }
    out.byteOf.push_back(length);
    return out;
}

}  // namespace

RegExp::RegExp() : m_impl(std::make_unique<Impl>()) { compile(); }

RegExp::~RegExp() = default;

void RegExp::SetPattern(const char* pattern)
{
    m_strPattern = pattern ? pattern : "";
    compile();
}

void RegExp::SetIgnoreCase(bool on)
{
    m_bIgnoreCase = on;
    compile();
}

void RegExp::SetMultiline(bool on)
{
    m_bMultiline = on;
    compile();
}

void RegExp::compile()
{
    QRegularExpression::PatternOptions options = QRegularExpression::NoPatternOption;
    if (m_bIgnoreCase)
        options |= QRegularExpression::CaseInsensitiveOption;
    if (m_bMultiline)
        options |= QRegularExpression::MultilineOption;
    // A pattern that backtracks without end (nested repeats on a long
    // sentence) is cut off: past this many steps the match counts as failed.
    // The verb may only lower the engine's own limit, so a pattern's own
    // (*LIMIT_MATCH=...) still takes the smaller of the two.
    m_impl->expression = QRegularExpression(kStepLimit + fromCp932(m_strPattern.GetString()), options);
}

CString RegExp::ErrorText() const
{
    if (m_impl->expression.isValid())
        return CString();
    return CString(toCp932(m_impl->expression.errorString()).c_str());
}

int RegExp::ErrorOffset() const
{
    if (m_impl->expression.isValid())
        return -1;
    const int offset = static_cast<int>(m_impl->expression.patternErrorOffset()) - static_cast<int>(kStepLimit.size());
    return offset < 0 ? 0 : offset;
}

int RegExp::Test(const char* text) const
{
    if (!m_impl->expression.isValid())
        return -1;
    return m_impl->expression.match(fromCp932(text ? text : "")).hasMatch() ? 1 : 0;
}

int RegExp::Execute(const char* text, std::vector<RegExpMatch>* matches) const
{
    if (matches)
        matches->clear();
    if (!m_impl->expression.isValid())
        return -1;
    const Utf16Text subject = toUtf16(text);
    int count = 0;
    auto it = m_impl->expression.globalMatch(subject.text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        ++count;
        if (matches) {
            RegExpMatch r;
            r.FirstIndex = static_cast<int>(m.capturedStart());
            r.Length = static_cast<int>(m.capturedLength());
            r.ByteIndex = subject.byteOf[size_t(r.FirstIndex)];
            r.ByteLength = subject.byteOf[size_t(r.FirstIndex + r.Length)] - r.ByteIndex;
            r.Value = CString(text + r.ByteIndex, r.ByteLength);
            for (int g = 1; g <= m_impl->expression.captureCount(); ++g)
                r.SubMatches.push_back(CString(toCp932(m.captured(g))));
            matches->push_back(std::move(r));
        }
        if (!m_bGlobal)
            break;
    }
    return count;
}

}  // namespace platform
