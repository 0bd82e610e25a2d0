// Translates the text file named by the first argument in a new document
// window and saves the translation to the second; the third file is
// deleted through the tool object, which only a started script may do.
var args = WScript.Arguments;
var app = WScript.CreateObject(args.Named("PID"));
app.trpKind = args.Named("TK");
app.trpDocType = "New";
var doc = app.trpDoc;
if (doc.trmLoad(args.Unnamed(0), "text", 0) != 1)
    WScript.Quit(2);
if (doc.trmTranslate() != 1)
    WScript.Quit(3);
if (doc.trmSave(args.Unnamed(1), "tra") != 1)
    WScript.Quit(4);
var tool = app.trpTool;
if (tool.trmDeleteFile(args.Unnamed(2)) != 1)
    WScript.Quit(5);
app.trpWindow.trmIndicateStatus("翻訳しました: " + doc.trpSentCount + " 文");
WScript.Quit(0);
