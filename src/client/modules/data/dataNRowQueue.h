// The imports' row queue: rows gathered and sent into the model by the batch.
#pragma once

#include "dataNBase.h"
#include "dataNSentList.h"

#include <string>

// An import's rows gathered and inserted a few hundred at a time at *row,
// each store taking them in one pass; a row whose words need the edit buffer
// goes in by itself in its place. flush() before anything else reads the model.
class CdataNRowQueue {
public:
    CdataNRowQueue(CdataNBase* model, int* row) : m_model(model), m_row(row) {}

    // As CdataNIo::insertRow: a negative code on a failure. The texts are copied.
    int add(const char* source, const char* translation, WORD flags, WORD kind, const char* note)
    {
        if (int rc = room(); rc < 0)
            return rc;
        const int rc = m_model->GetList()->AddComputedRow(m_batch, flags, kind, -1, note, source, translation, 0, 0);
        return rc == DATAN_NOT_PLAIN ? byItself(source, translation, flags, kind, note) : rc;
    }

    // add of a source and its note, the same text of length bytes, which
    // stays as it is until the queue is flushed: the rows keep pointers to it.
    int addText(const char* text, int length, WORD kind)
    {
        if (int rc = room(); rc < 0)
            return rc;
        const int rc =
            m_model->GetList()->AddComputedText(m_batch, 0, kind, -1, text, length, text, length, nullptr, 0, 0, 0);
        if (rc != DATAN_NOT_PLAIN)
            return rc;
        const std::string copy(text, size_t(length));
        return byItself(copy.c_str(), nullptr, 0, kind, copy.c_str());
    }

    // As CdataNBase::InsertMarkedSentence, with the marks of source at hand.
    int addMarked(const char* source, WORD kind, const char* note, const CdataNBase::Marks& marks,
                  const CdataNBase::MarksOf& marksOf, int* marked)
    {
        *marked = 0;
        if (int rc = room(); rc < 0)
            return rc;
        if (int rc = m_model->AddMarkedSentence(m_batch, source, kind, note, marks); rc != DATAN_NOT_PLAIN) {
            m_marked = m_marked || (rc >= 0 && !marks.empty());
            return rc;
        }
        if (int rc = flush(); rc < 0)
            return rc;
        const int rc = m_model->InsertMarkedSentence(*m_row, source, kind, note, marksOf, marked);
        if (rc >= 0)
            ++*m_row;
        return rc;
    }

    int flush()
    {
        const int n = m_batch.GetCount();
        if (n == 0)
            return 0;
        const int rc = m_model->AppendMarkedSentences(*m_row, m_batch, m_marked);
        m_marked = false;
        if (rc >= 0)
            *m_row += n;
        return rc;
    }

private:
    int room() { return m_batch.GetCount() >= kRows ? flush() : 0; }
    int byItself(const char* source, const char* translation, WORD flags, WORD kind, const char* note)
    {
        if (int rc = flush(); rc < 0)
            return rc;
        const int rc = m_model->InsertSentence(*m_row, source, translation, flags, kind, 0, note, 1, 0, 0);
        if (rc >= 0)
            ++*m_row;
        return rc;
    }

    static constexpr int kRows = 256;
    CdataNBase* m_model;
    int* m_row;
    CdataNSentList::Batch m_batch;
    bool m_marked = false;  // a queued row has tag phrases
};
