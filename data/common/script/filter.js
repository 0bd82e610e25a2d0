// The workbench runs this script for the filter chosen in an open, insert or
// save dialog, or in the batch translation: its arguments are the filter
// file (a sed script of the user's prefilter or postfilter folder), the file
// to read and the file to write. The stream edit of the tool object does the
// work, so the script only passes the three paths on and reports a refusal.
var args = WScript.Arguments;
if (args.Unnamed.length < 3) {
    WScript.Echo("filter.js: a filter file, an input and an output are needed");
    WScript.Quit(2);
}
var app = WScript.CreateObject(args.Named("PID"));
var tool = app.trpTool;
if (tool.trmSed(args.Unnamed(0), args.Unnamed(1), args.Unnamed(2)) != 0) {
    WScript.Echo("filter.js: " + tool.trmGetErrMsg());
    WScript.Quit(1);
}
WScript.Quit(0);
