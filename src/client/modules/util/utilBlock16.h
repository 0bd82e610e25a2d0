// Tests over 16 bytes at once (SSE2), shared by the text scans that pass
// over long stretches of plain bytes; each caller keeps a byte-by-byte road
// for machines without SSE2.
#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>

namespace block16 {

inline __m128i load(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }

// Whether every byte of the mask is set.
inline bool all(__m128i mask) { return _mm_movemask_epi8(mask) == 0xFFFF; }

// The bytes of v from first to last (unsigned), as all-ones bytes: signed
// compares on the bytes less 0x80.
inline __m128i within(__m128i v, int first, int last)
{
    const __m128i u = _mm_xor_si128(v, _mm_set1_epi8(char(0x80)));
    return _mm_andnot_si128(_mm_or_si128(_mm_cmplt_epi8(u, _mm_set1_epi8(char(first - 0x80))),
                                         _mm_cmpgt_epi8(u, _mm_set1_epi8(char(last - 0x80)))),
                            _mm_set1_epi8(char(0xFF)));
}

}  // namespace block16
#endif
