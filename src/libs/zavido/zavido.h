// Decoder of the EJ engine's translate information into the table layout read by
// the bilingual assignment, the colouring and the analysis dialog:
//   0  i16 element count      2  i16 range count
//   4  u16 offset of the elements (14 bytes: range index, source ranges,
//      translation ranges, part of speech, children, attribute, parent)
//   6  u16 offset of the ranges (u16 start, u16 length, byte positions)
//   8  u16 source length      10 u16 offset of the source (zero-terminated)
//   12 u16 offset of the translation (zero-terminated)
//   26 u16 0 (the JE decoder's marker word; never 4095 here)
#pragma once

extern "C" {

enum { TD_ERR_NOT_INIT = -1, TD_ERR_FORMAT = -2, TD_ERR_SPACE = -3 };
enum { TD_HEADER_BYTES = 32, TD_ELEMENT_BYTES = 14 };

int td_init_ej(const char* folder);
// Decodes the infoBytes bytes of info into buf (size bytes at most); returns the
// bytes used or a negative code. A blob shorter than its header says is refused.
int td_get_data_ej(const char* info, int infoBytes, char* buf, int size);
// CP932 name of an engine part-of-speech code; an unknown code gives the name of 0.
const char* td_get_posname_ej(int pos);
int td_end_ej(void);

}
