#pragma once
// Expected payload bytes, built apart from the code under test: little-endian fields.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace nettest {

struct Bytes {
    std::vector<uint8_t> v;
    Bytes& u8(uint32_t x)
    {
        v.push_back(static_cast<uint8_t>(x));
        return *this;
    }
    Bytes& u16(uint32_t x) { return u8(x).u8(x >> 8); }
    Bytes& u32(uint32_t x) { return u16(x).u16(x >> 16); }
    Bytes& text(const char* t)
    {
        for (; *t; ++t)
            u8(static_cast<uint8_t>(*t));
        return u8(0);
    }
    Bytes& fill(size_t n, uint8_t b)
    {
        v.insert(v.end(), n, b);
        return *this;
    }
};

} // namespace nettest
