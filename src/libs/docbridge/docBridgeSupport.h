// The document-conversion library's two entry points. Paths are CP932.
#pragma once

// 0 when the document was converted into a Shift-JIS text file at target;
// otherwise one of the codes below, with its text from DBSP_GetConvertTextError.
extern "C" int DBSP_ConvertText(const char* source, const char* target);
// Text (CP932) of the last conversion's error; empty after a success.
extern "C" const char* DBSP_GetConvertTextError();

enum : int {
    DBSP_ERR_OPEN = 1,         // the source cannot be read as a document
    DBSP_ERR_LOCKED = 2,       // the document is protected by a password
    DBSP_ERR_UNSUPPORTED = 3,  // not a kind this library converts
    DBSP_ERR_WRITE = 4,        // the target cannot be written
};
