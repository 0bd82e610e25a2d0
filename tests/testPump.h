// Running the event loop from a test while it waits for something.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>

// Runs the event loop until done() or the time runs out.
template <class Pred>
bool pumpUntil(Pred done, int ms = 3000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Runs the event loop for a while, for what should not happen.
inline void pumpFor(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}
