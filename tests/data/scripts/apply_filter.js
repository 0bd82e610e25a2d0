// A pre-processing filter as the open command runs it: the filter file (a
// sed script) applied to the second argument, the result in the third.
var args = WScript.Arguments;
var app = WScript.CreateObject(args.Named("PID"));
app.trpKind = args.Named("TK");
if (app.trpTool.trmSed(args.Unnamed(0), args.Unnamed(1), args.Unnamed(2)) != 0)
    WScript.Quit(2);
WScript.Quit(0);
