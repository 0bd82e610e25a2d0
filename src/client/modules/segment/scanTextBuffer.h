// The buffer by which a generated sentence scanner reads an attached text
// where it stands; included after the scanner's own definitions.
#pragma once

// Points the scanner s at text[0, length), whose two NULs after it end the
// input, through b: a buffer it does not own and never refills, as its scan
// of a buffer in place sets one up but with no allocation per text.
static void useTextBuffer(yyscan_t s, yy_buffer_state* b, char* text, int length)
{
    struct yyguts_t* yyg = static_cast<struct yyguts_t*>(s);
    b->yy_buf_pos = b->yy_ch_buf = text;
    b->yy_buf_size = length;
    b->yy_n_chars = length;
    b->yy_input_file = nullptr;
    b->yy_is_our_buffer = 0;
    b->yy_is_interactive = 0;
    b->yy_at_bol = 1;
    b->yy_fill_buffer = 0;
    b->yy_buffer_status = YY_BUFFER_NEW;
    if (YY_CURRENT_BUFFER == b) {
        yy_load_buffer_state(s);
        return;
    }
    if (YY_CURRENT_BUFFER)
        yy_delete_buffer(YY_CURRENT_BUFFER, s);
    yy_switch_to_buffer(b, s);
}

// Takes b off the scanner s, which then makes a buffer of its own again when
// it reads input (and never frees b).
static void dropTextBuffer(yyscan_t s, yy_buffer_state* b)
{
    struct yyguts_t* yyg = static_cast<struct yyguts_t*>(s);
    if (YY_CURRENT_BUFFER == b)
        YY_CURRENT_BUFFER_LVALUE = nullptr;
}

// The text attached to st is read to its end, so that its scanner s could
// only match the end of input next.
static bool atTextEnd(yyscan_t s, const CSentScanState* st)
{
    struct yyguts_t* yyg = static_cast<struct yyguts_t*>(s);
    return st->text && yyg->yy_c_buf_p == st->textEnd;
}
