// The application's one wait cursor: the nesting calls the program's helpers
// make and CWaitCursor, the class library's wait cursor for a scope.
#pragma once

namespace platform {

// 1 shows the wait cursor, -1 takes one back; calls nest, and one take-back
// too many changes nothing. False, doing nothing, without a GUI application
// (a console test or a server).
bool setWaitCursor(int code);

}  // namespace platform

// The wait cursor for the scope.
class CWaitCursor {
public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
    // Shows the wait cursor again (after a message box changed it).
    void Restore();

private:
    bool m_set = false;
};
