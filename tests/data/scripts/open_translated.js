// An input script: the file the open command hands it is read into the
// document the command asks for ("New" or "Opened") in its format, and
// translated there.
var args = WScript.Arguments;
var app = WScript.CreateObject(args.Named("PID"));
app.trpKind = args.Named("TK");
app.trpDocType = args.Named("DT");
var doc = app.trpDoc;
if (doc.trmLoad(args.Unnamed(0), args.Named("IF"), 0) != 1)
    WScript.Quit(2);
if (doc.trmTranslate() != 1)
    WScript.Quit(3);
WScript.Quit(0);
