// CSV record reader. Byte-wise: CP932 trail bytes are never '"', ',' or a
// line feed, so double-byte characters pass through unchanged.
#include "dataCsvLine.h"

namespace {

// A small state machine turns the bytes of a stream into the fields of one CSV record. Read seeks
// to the caller's offset, runs the machine up to a line feed, a malformed spot or the end of the
// stream, and leaves the next offset in m_nPos, so a file is walked by passing m_nPos back in. A
// stream that ends inside quotes leaves the record open, and the next Read on the same object
// resumes its last field. Clear drops that pending state.
enum State { BeforeField, Unquoted, Quoted, QuoteInQuoted, AfterQuoted };

bool isBlank(int c) { return c == '\t' || c == '\r' || c == ' '; }

// Next character in text mode: "\r\n" reads as "\n".
int nextChar(FILE* fp)
{
    int c = std::fgetc(fp);
    // A lone carriage return is returned as it is and then counts as a blank. The character after
    // it is pushed back for the next call.
    if (c == '\r') {
        int d = std::fgetc(fp);
        if (d == '\n')
            return '\n';
        if (d != EOF)
            std::ungetc(d, fp);
    }
    return c;
}

}  // namespace

void CdataCsvLine::Clear()
{
    m_arrFields.clear();
    m_bEnd = m_bError = m_bOpen = FALSE;
    m_nPos = 0;
}

BOOL CdataCsvLine::Read(FILE* fp, long pos)
{
    if (!fp)
        return FALSE;
    std::fseek(fp, pos, SEEK_SET);
    State state = BeforeField;
    std::string field;
    if (m_bOpen && !m_arrFields.empty()) {  // continue the quoted field left open
        field = m_arrFields.back().str();
        m_arrFields.pop_back();
        state = Quoted;
    } else {
        m_arrFields.clear();
    }
    // Reset only now, because the test above still needs m_bOpen from the previous call.
    m_bEnd = m_bError = m_bOpen = FALSE;
    size_t fieldsAtStart = m_arrFields.size();
    std::string blanks;  // held back inside an unquoted field
    bool done = false;

    auto append = [&] {
        m_arrFields.emplace_back(field);
        field.clear();
    };

    while (!done) {
        int c = nextChar(fp);
        if (c == EOF) {
            switch (state) {
            case BeforeField:
                // A comma just before the end of the stream still opens a field: "a," gives "a"
                // and an empty one.
                if (m_arrFields.size() > fieldsAtStart || !field.empty())
                    append();
                break;
            case Quoted:
                // The partial text is stored as the last field, where the next Read picks it up
                // again.
                append();
                m_bOpen = TRUE;
                m_nPos = std::ftell(fp);
                return TRUE;  // the record stays open
            case AfterQuoted:
                break;
            default:
                append();
                break;
            }
            m_bEnd = TRUE;
            break;
        }
        switch (state) {
        case BeforeField:
            if (isBlank(c))
                break;
            if (c == '\n') {
                if (m_arrFields.empty())
                    break;  // blank line
                append();
                m_bEnd = TRUE;
                done = true;
            } else if (c == '"') {
                state = Quoted;
            } else if (c == ',') {
                append();
            } else {
                field += static_cast<char>(c);
                state = Unquoted;
            }
            break;
        case Unquoted:
            // Blanks wait until the next character decides: in "a b ,c" the first one joins the
            // field and the second is dropped.
            if (isBlank(c)) {
                blanks += static_cast<char>(c);
            } else if (c == '\n') {
                blanks.clear();
                append();
                m_bEnd = TRUE;
                done = true;
            } else if (c == ',') {
                blanks.clear();
                append();
                state = BeforeField;
            } else if (c == '"') {
                m_bError = TRUE;
                done = true;
            } else {
                field += blanks;
                blanks.clear();
                field += static_cast<char>(c);
            }
            break;
        case Quoted:
            if (c == '"')
                state = QuoteInQuoted;
            else
                field += static_cast<char>(c);
            break;
        case QuoteInQuoted:
            if (c == '"') {
                field += '"';
                state = Quoted;
                break;
            }
            // The quote before this character closed the field, so it is stored here and the
            // character itself is judged as text after the quote.
            append();
            state = AfterQuoted;
            [[fallthrough]];
        case AfterQuoted:
            if (isBlank(c))
                break;
            if (c == '\n') {
                m_bEnd = TRUE;
                done = true;
            } else if (c == ',') {
                state = BeforeField;
            } else {
                m_bError = TRUE;
                done = true;
            }
            break;
        }
    }
    // Skipping to the line feed makes m_nPos the start of the next line, so the caller can go on
    // after a FALSE.
    if (m_bError) {  // the rest of the bad line belongs to the discarded record
        int c;
        while ((c = nextChar(fp)) != EOF && c != '\n') {
        }
        m_bEnd = TRUE;
    }
    m_nPos = std::ftell(fp);
    return !m_bError;
}
