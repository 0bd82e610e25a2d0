// The imports' row queue: rows gathered and sent into the model by the batch,
// there and then or by a storing thread of its own (CdataNRowStorer).
#pragma once

#include "dataNBase.h"
#include "dataNHandOff.h"
#include "dataNSentList.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

// The thread that stores an import's rows while the rows after them are
// still being made: batches and rows that go in by themselves, in the order
// handed, at a row of its own. The model is the thread's from start() to
// finish(); nothing else may read or change it meanwhile.
//
// A failure ends the storing: the rows stored before it stay, a failed batch
// takes none of its rows, and everything handed after it is dropped. A batch
// that fails before the last one is tried once more, as the queue's closing
// flush tries the batch it kept. Each item carries the giver's tag, so that
// the giver can tell afterwards where its rows failed.
class CdataNRowStorer {
public:
    CdataNRowStorer(CdataNBase* model, int row) : m_model(model), m_row(row) {}
    // Any early way out: the thread stores what it was handed and ends.
    ~CdataNRowStorer()
    {
        if (m_thread.joinable()) {
            m_items.close();
            m_thread.join();
        }
    }
    CdataNRowStorer(const CdataNRowStorer&) = delete;
    CdataNRowStorer& operator=(const CdataNRowStorer&) = delete;

    // Starts the thread; prepare runs on it before the first item, and a
    // negative code from it fails the storing before any row. before, when
    // given, runs on the thread ahead of storing each item: given its batch,
    // or null for a row that goes in by itself. Throws std::system_error when
    // no thread can be made.
    void start(std::function<int()> prepare, std::function<void(const CdataNSentList::Batch*)> before = {})
    {
        m_before = std::move(before);
        m_thread = std::jthread([this, prepare = std::move(prepare)] { run(prepare); });
    }
    void handBatch(CdataNSentList::Batch&& batch, bool marked, int tag, bool last)
    {
        m_items.put(Item{std::move(batch), marked, {}, tag, last});
    }
    void handRow(const char* source, const char* translation, WORD flags, WORD kind, const char* note, int tag)
    {
        m_items.put(Item{{}, false, Row{text(source), text(translation), text(note), flags, kind}, tag, false});
    }
    // An empty batch for the giver to fill, one it handed before where there is one.
    CdataNSentList::Batch spareBatch() { return m_spare.take(); }
    // The first failure's code, 0 while there is none: the giver may stop early.
    int failure() const { return m_failure.load(std::memory_order_relaxed); }
    // Waits for the items handed so far; rethrows what the thread threw.
    void finish()
    {
        if (!m_thread.joinable())
            return;
        m_items.close();
        m_thread.join();
        if (m_thrown)
            std::rethrow_exception(std::exchange(m_thrown, nullptr));
    }
    // After finish: the last row stored (the next would follow it), and
    // the tag of the item that failed.
    int row() const { return m_row; }
    int failedTag() const { return m_failedTag; }

private:
    struct Row {
        std::optional<std::string> source, translation, note;
        WORD flags, kind;
    };
    struct Item {
        CdataNSentList::Batch batch;
        bool marked;
        std::optional<Row> row;
        int tag;
        bool last;
    };
    static std::optional<std::string> text(const char* s) { return s ? std::optional<std::string>(s) : std::nullopt; }
    static const char* text(const std::optional<std::string>& s) { return s ? s->c_str() : nullptr; }

    void run(const std::function<int()>& prepare)
    {
        try {
            if (const int rc = prepare(); rc < 0)
                fail(rc, 0);
            while (std::optional<Item> item = m_items.take())
                if (!failure())
                    store(*item);
        } catch (...) {
            m_thrown = std::current_exception();
            fail(DATAN_ERR_MEMORY, 0);
            m_items.abandon();
        }
    }
    void store(Item& item)
    {
        if (m_before)
            m_before(item.row ? nullptr : &item.batch);
        if (item.row) {
            const Row& r = *item.row;
            const int rc = m_model->InsertSentence(m_row, text(r.source), text(r.translation), r.flags, r.kind, 0,
                                                   text(r.note), 1, 0, 0);
            if (rc < 0)
                return fail(rc, item.tag);
            ++m_row;
            return;
        }
        const int n = item.batch.GetCount();
        int rc = m_model->AppendMarkedSentences(m_row, item.batch, item.marked);
        const int first = rc;
        if (rc < 0 && !item.last)
            rc = m_model->AppendMarkedSentences(m_row, item.batch, item.marked);
        if (rc >= 0)
            m_row += n;
        if (first < 0)
            fail(first, item.tag);
        // An emptied batch goes back to the giver with its room, so that the
        // batches after it are filled without allocating.
        if (rc >= 0)
            m_spare.give(std::move(item.batch));
    }
    void fail(int rc, int tag)
    {
        if (failure())
            return;
        m_failedTag = tag;
        m_failure.store(rc, std::memory_order_relaxed);
    }

    CdataNBase* m_model;
    int m_row;
    std::atomic<int> m_failure{0};
    int m_failedTag = 0;
    std::exception_ptr m_thrown;
    std::function<void(const CdataNSentList::Batch*)> m_before;
    // A few batches ahead: the giver waits rather than filling the memory.
    CdataNHandOff<Item> m_items{64, 8};
    CdataNSpares<CdataNSentList::Batch, 8> m_spare;
    std::jthread m_thread;
};

// An import's rows gathered and inserted a few hundred at a time at *row,
// each store taking them in one pass; a row whose words need the edit buffer
// goes in by itself in its place. flush() before anything else reads the model.
// Given a storer, the queue hands its batches and rows to it instead, and
// only fills its batch here: a failure is then seen by a later add or flush.
class CdataNRowQueue {
public:
    CdataNRowQueue(CdataNBase* model, int* row) : m_model(model), m_row(row) {}
    CdataNRowQueue(CdataNBase* model, CdataNRowStorer* storer) : m_model(model), m_storer(storer) {}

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
    int addText(const char* text, int length, WORD kind) { return addView(text, length, 0, kind, false); }

    // addText of a row whose translation is the same text as well. Short
    // texts come back again and again (the markup between sentences): the
    // words of the last few are kept rather than encoded anew.
    int addTranslated(const char* text, int length, WORD flags, WORD kind)
    {
        if (length > kKnownText)
            return addView(text, length, flags, kind, true);
        if (int rc = room(); rc < 0)
            return rc;
        const Known& k = known(text, length);
        return addWords(text, length, flags, kind, true, k.words.data(), k.count);
    }

    // addText of a text whose words CdataNSentList::ComputedWords gave
    // (words, count) beforehand: the same rows without encoding it here.
    int addTextWords(const char* text, int length, WORD kind, const WORD* words, int count)
    {
        if (int rc = room(); rc < 0)
            return rc;
        return addWords(text, length, 0, kind, false, words, count);
    }

    // As CdataNBase::InsertMarkedSentence, with the marks of source at hand;
    // only without a storer.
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

    // The batch in, or with a storer handed on as the last.
    int flush() { return send(true); }

    // With a storer: what it hands from now on carries tag.
    void tag(int tag) { m_tag = tag; }

private:
    int room() { return m_batch.GetCount() >= kRows ? send(false) : 0; }
    int send(bool last)
    {
        const int n = m_batch.GetCount();
        if (m_storer) {
            if (n)
                m_storer->handBatch(std::exchange(m_batch, m_storer->spareBatch()), std::exchange(m_marked, false),
                                    m_tag, last);
            return m_storer->failure();
        }
        if (n == 0)
            return 0;
        const int rc = m_model->AppendMarkedSentences(*m_row, m_batch, m_marked);
        m_marked = false;
        if (rc >= 0)
            *m_row += n;
        return rc;
    }
    struct Known {
        std::string text;
        std::vector<WORD> words;
        int count = 0;  // as ComputedWords gives it; 0 while the entry is unused
    };
    // The entry of the text, made in place of the oldest when it is new.
    const Known& known(const char* text, int length)
    {
        for (const Known& k : m_known)
            if (k.count && k.text.size() == size_t(length) && std::memcmp(k.text.data(), text, size_t(length)) == 0)
                return k;
        Known& k = m_known[m_nextKnown];
        m_nextKnown = (m_nextKnown + 1) % m_known.size();
        k.text.assign(text, size_t(length));
        k.count = CdataNSentList::ComputedWords(text, length, k.words);
        return k;
    }
    int addWords(const char* text, int length, WORD flags, WORD kind, bool translated, const WORD* words, int count)
    {
        if (count != DATAN_NOT_PLAIN)
            return count < 0 ? count
                             : m_model->GetList()->AddComputedTextWords(m_batch, flags, kind, -1, text, length,
                                                                        translated, words, count, 0, 0);
        const std::string copy(text, size_t(length));
        return byItself(copy.c_str(), translated ? copy.c_str() : nullptr, flags, kind, copy.c_str());
    }
    int addView(const char* text, int length, WORD flags, WORD kind, bool translated)
    {
        if (int rc = room(); rc < 0)
            return rc;
        const char* translation = translated ? text : nullptr;
        const int rc = m_model->GetList()->AddComputedText(m_batch, flags, kind, -1, text, length, text, length,
                                                           translation, translated ? length : 0, 0, 0);
        if (rc != DATAN_NOT_PLAIN)
            return rc;
        const std::string copy(text, size_t(length));
        return byItself(copy.c_str(), translated ? copy.c_str() : nullptr, flags, kind, copy.c_str());
    }
    int byItself(const char* source, const char* translation, WORD flags, WORD kind, const char* note)
    {
        if (int rc = send(false); rc < 0)
            return rc;
        if (m_storer) {
            m_storer->handRow(source, translation, flags, kind, note, m_tag);
            return m_storer->failure();
        }
        const int rc = m_model->InsertSentence(*m_row, source, translation, flags, kind, 0, note, 1, 0, 0);
        if (rc >= 0)
            ++*m_row;
        return rc;
    }

    // Rows a batch takes before it goes to the stores. Measured (docio_bench,
    // the 10 MB imports, wall time, median of 5, load 70 on 15 cores): 32,
    // 256 and 2,048 rows a batch took 231, 170 and 173 ms for English and 83,
    // 62 and 91 ms for Japanese.
    static constexpr int kRows = 256;
    static constexpr int kKnownText = 64;
    std::array<Known, 8> m_known;
    size_t m_nextKnown = 0;
    CdataNBase* m_model;
    int* m_row = nullptr;
    CdataNRowStorer* m_storer = nullptr;
    int m_tag = 0;
    CdataNSentList::Batch m_batch;
    bool m_marked = false;  // a queued row has tag phrases
};
