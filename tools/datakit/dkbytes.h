#pragma once
// Little-endian fields appended to a byte array, for the writers of our formats.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

struct DkOut {
    std::vector<uint8_t> b;
    size_t size() const { return b.size(); }
    void u8(uint32_t v) { b.push_back(uint8_t(v)); }
    void u16(uint32_t v)
    {
        u8(v);
        u8(v >> 8);
    }
    void u32(uint32_t v)
    {
        u16(v);
        u16(v >> 16);
    }
    void i32(int32_t v) { u32(uint32_t(v)); }
    void f32(float f)
    {
        uint32_t u;
        std::memcpy(&u, &f, 4);
        u32(u);
    }
    void zeros(size_t n) { b.insert(b.end(), n, 0); }
    // A text in a fixed field, zero-padded, cut to the field.
    void text(const std::string& s, size_t n)
    {
        for (size_t i = 0; i < n; i++)
            u8(i < s.size() ? uint8_t(s[i]) : 0);
    }
    void add(const DkOut& o) { b.insert(b.end(), o.b.begin(), o.b.end()); }
};
