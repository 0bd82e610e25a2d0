// The tool object's filters on the files it is given: a stream edit, the
// EJ pre- and post-processing filters, a stream edit that must fail and say
// why, and a UTF-8 text re-encoded as Shift-JIS. The exit code tells which
// step went wrong.
var args = WScript.Arguments;
var app = WScript.CreateObject(args.Named("PID"));
app.trpKind = "EJ";
var tool = app.trpTool;
if (tool.trmSed(args.Unnamed(0), args.Unnamed(1), args.Unnamed(2)) != 0)
    WScript.Quit(2);
if (tool.trmGetErrMsg() != "")
    WScript.Quit(3);
if (tool.trmPreProcess(args.Unnamed(1), args.Unnamed(3)) != 1)
    WScript.Quit(4);
if (tool.trmPostProcess(args.Unnamed(3), args.Unnamed(4)) != 1)
    WScript.Quit(5);
if (tool.trmSed(args.Unnamed(5), args.Unnamed(1), args.Unnamed(6)) != 1)
    WScript.Quit(6);
if (tool.trmGetErrMsg().indexOf("unknown command") < 0)
    WScript.Quit(7);
if (tool.trmEncodeDocument(args.Unnamed(7), args.Unnamed(8), "UTF-8", 1) != 1)
    WScript.Quit(8);
WScript.Quit(0);
