// Short texts a cursor hands out, written one after another into blocks of characters
// rather than allocated one by one: a walk that reads a text that differs on every row
// pays for one allocation per block, not one per row.
//
// A text taken from the arena is an ordinary QString whose characters begin inside a block
// it shares with the arena and with the other texts of the block (each text is followed by
// its '\0', as every QString's characters are). The arena only ever writes into the part of
// its block that no text holds yet; a text that is written into while its block is shared
// copies itself first, as any shared QString does; a block goes when the last text of it
// and the arena have let it go. A caller that keeps one text keeps its block (4 KB).
#pragma once

#include <cstring>

#include <QString>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace db::detail {

// Stored bytes below 0x80 are their own characters; these work on them eight at a time.
namespace ascii {

inline bool all(const char* s, int len)
{
    int i = 0;
    for (; i + 8 <= len; i += 8) {
        unsigned long long w;
        std::memcpy(&w, s + i, 8);
        if (w & 0x8080808080808080ull)
            return false;
    }
    for (; i < len; ++i)
        if (static_cast<unsigned char>(s[i]) >= 0x80)
            return false;
    return true;
}

// A blank of a stored text: a space or one of the controls \t..\r.
inline bool blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The length of the `len` bytes at s without their trailing blanks: a stored text of fixed
// width ends in spaces, taken off eight at a time.
inline int without_trailing_blanks(const char* s, int len)
{
    constexpr unsigned long long spaces = 0x2020202020202020ull;
    while (len >= 8) {
        unsigned long long w;
        std::memcpy(&w, s + len - 8, 8);
        const unsigned long long other = w ^ spaces;
        if (other) {
#if defined(__GNUC__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
            len -= __builtin_clzll(other) / 8;   // the last bytes are the word's high ones
#endif
            break;
        }
        len -= 8;
    }
    while (len > 0 && blank(s[len - 1]))
        --len;
    return len;
}

#if defined(__SSE2__)
inline __m128i widened(const char* s)
{
    return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(s)), _mm_setzero_si128());
}
#endif

// Characters of bytes below 0x80 (checked by the caller).
inline void widen(char16_t* out, const char* s, int len)
{
#if defined(__SSE2__)
    if (len >= 8) {
        // The last eight may overlap the ones before: they write the same characters.
        for (int i = 0;; i += 8) {
            if (i + 8 > len)
                i = len - 8;
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), widened(s + i));
            if (i + 8 == len)
                return;
        }
    }
#endif
    for (int i = 0; i < len; ++i)
        out[i] = char16_t(static_cast<unsigned char>(s[i]));
}

// The `len` characters at q are the bytes at s.
inline bool same(const char16_t* q, const char* s, int len)
{
#if defined(__SSE2__)
    if (len >= 8) {
        for (int i = 0;; i += 8) {
            if (i + 8 > len)
                i = len - 8;
            const __m128i eq = _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(q + i)), widened(s + i));
            if (_mm_movemask_epi8(eq) != 0xffff)
                return false;
            if (i + 8 == len)
                return true;
        }
    }
#endif
    for (int i = 0; i < len; ++i)
        if (q[i] != char16_t(static_cast<unsigned char>(s[i])))
            return false;
    return true;
}

}  // namespace ascii

class text_arena {
public:
    // Characters of a block; a text longer than an eighth of it is allocated on its own.
    static constexpr int block_chars = 2048;
    static constexpr int longest = block_chars / 8;

    text_arena() = default;
    // Blocks growing from `first` characters up to block_chars, for a reader that may hand
    // out a few texts only and whose caller may keep them (a kept text keeps its block).
    explicit text_arena(int first) : next_(first < longest + 1 ? longest + 1 : first) {}

    // The text of `len` bytes below 0x80 (the caller checked them; at most `longest`).
    QString take(const char* s, int len)
    {
        if (used_ + len + 1 > size_) [[unlikely]]
            renew();
        char16_t* out = base_ + used_;
        ascii::widen(out, s, len);
        out[len] = u'\0';
        used_ += len + 1;
        return share(out, len);
    }
    // The text of characters the arena wrote into its current block.
    QString share(const char16_t* chars, int len) const
    {
        QString::DataPointer piece = block_.data_ptr();  // a reference of the block
        piece.ptr = const_cast<char16_t*>(chars);
        piece.size = len;
        return QString(std::move(piece));
    }
private:
    void renew()
    {
        // The block before stays with the texts that still hold it.
        size_ = next_;
        next_ = next_ * 2 < block_chars ? next_ * 2 : block_chars;
        block_ = QString(size_, Qt::Uninitialized);
        base_ = block_.data_ptr().ptr;
        used_ = 0;
    }

    QString block_;
    char16_t* base_ = nullptr;
    int size_ = 0;
    int used_ = 0;  // no block yet
    int next_ = block_chars;
};

}  // namespace db::detail
