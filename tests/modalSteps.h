// Answering the modal dialogs a test provokes, one step per dialog, in order.
#pragma once

#include "platform/dialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

// Each modal dialog that opens is given to the next step, in order.
class Steps {
public:
    explicit Steps(std::vector<std::function<void(CDialog&)>> steps) : m_steps(std::move(steps))
    {
        platform::setModalHandler([this](CDialog& dlg) {
            ASSERT_LT(m_next, m_steps.size()) << "a dialog nobody expected";
            m_steps[m_next++](dlg);
        });
    }
    ~Steps() { platform::setModalHandler(nullptr); }
    size_t done() const { return m_next; }

private:
    std::vector<std::function<void(CDialog&)>> m_steps;
    size_t m_next = 0;
};
