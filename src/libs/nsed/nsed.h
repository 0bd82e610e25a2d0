// Stream editing of one file by a sed script file, on the system's sed.
#pragma once

// Edits the file input with the commands of the script file into output
// (paths in the workbench's form). quiet: print only what the script prints
// (sed's -n). seconds: the longest the edit may run, 0 for a minute.
// 0 when done; sed's own exit code when it refused the script or the input
// (1 a bad script, 2 an input it could not read, 4 an I/O error); -1 a path
// refused before sed ran; -2 the time ran out; -3 sed could not be started.
// On any failure the output file is left as it was.
int nsed(const char* script, const char* input, const char* output, int quiet, int seconds);

// The text of the last nsed call's failure (CP932), empty after a success.
const char* nsederrmsg();
