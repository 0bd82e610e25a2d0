// A model on a recording pane, with helpers to fill it.
#pragma once

#include "client/modules/data/dataNBase.h"
#include "dataNFakePane.h"

#include <gtest/gtest.h>

#include <QDir>
#include <string>
#include <vector>

class ModelTest : public ::testing::Test {
protected:
    // EJ model unless the test says otherwise.
    void make(WORD flags = 0x0100)
    {
        model = std::make_unique<CdataNBase>();
        std::string work = QDir::tempPath().toStdString() + "/";
        ASSERT_EQ(model->Init(&pane, flags, "/sys/", work.c_str(), ++s_number), 0);
        CmsgApi::ClearRecorded();
    }
    void SetUp() override { make(); }

    // Appends sentences (source, translation); an entry "\n" with translation
    // "\n" becomes an unnumbered line-break row.
    void add(const std::vector<std::pair<const char*, const char*>>& rows)
    {
        for (const auto& [src, trn] : rows) {
            bool lineBreak = std::string(src) == "\n";
            WORD flags = lineBreak ? DATAN_ST_UNNUMBERED : (*trn ? DATAN_ST_TRANSLATED : 0);
            ASSERT_GT(model->InsertSentence(model->GetRowCount(), src, trn, flags, 0, 0, src, 1, 0, 0), 0);
        }
    }
    std::string text(int sentence, int side) { return model->GetText(sentence, side, 1); }
    std::string rowText(int row, int side) { return model->GetText(row, side, 0); }
    // Numbers of the messages shown since the model was made.
    std::vector<int> shown() const
    {
        std::vector<int> out;
        for (const auto& r : CmsgApi::Recorded())
            out.push_back(r.number);
        return out;
    }
    std::vector<CString> shownTexts() const
    {
        std::vector<CString> out;
        for (const auto& r : CmsgApi::Recorded())
            out.push_back(r.text);
        return out;
    }

    FakePane pane;
    std::unique_ptr<CdataNBase> model;
    static inline int s_number = 0;
};
