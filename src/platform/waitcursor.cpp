// The wait cursor as Qt's override cursor, which nests as the calls do.
#include "platform/waitcursor.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>

namespace platform {

bool setWaitCursor(int code)
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    if (code > 0)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    else if (code < 0 && QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
    return true;
}

}  // namespace platform

CWaitCursor::CWaitCursor() : m_set(platform::setWaitCursor(1)) {}

CWaitCursor::~CWaitCursor()
{
    if (m_set)
        platform::setWaitCursor(-1);
}

void CWaitCursor::Restore()
{
    if (m_set)
        QGuiApplication::changeOverrideCursor(Qt::WaitCursor);
}
