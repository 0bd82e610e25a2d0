// Waiting in the automation tests: the event loop runs until a condition holds.
#pragma once

#include <QCoreApplication>

#include <chrono>
#include <thread>

// True once done() holds; false when ms passed first.
template <class F>
bool waitUntil(F done, int ms)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}
