#pragma once
// A fresh folder for one test: made unique per process and per use, optionally
// entered as the working folder, and removed (with the old folder restored) at the end.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class TempDir {
public:
    explicit TempDir(const std::string& tag = "swa", bool enter = true)
    {
        static std::atomic<int> serial{0};
        static const unsigned run = std::random_device{}();
        path =
            std::filesystem::temp_directory_path() / (tag + "-" + std::to_string(run) + "-" + std::to_string(serial++));
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
        if (enter) {
            previous = std::filesystem::current_path();
            std::filesystem::current_path(path);
        }
    }
    ~TempDir()
    {
        std::error_code ec;
        if (!previous.empty())
            std::filesystem::current_path(previous, ec);
        if (!kept)
            std::filesystem::remove_all(path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // Writes bytes to a file below the folder, making its parent folders.
    void write(const std::string& name, std::span<const uint8_t> bytes) const
    {
        std::filesystem::path p = path / name;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream out(p, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    void write(const std::string& name, std::string_view text) const
    {
        write(name, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    }
    [[nodiscard]] std::vector<uint8_t> read(const std::string& name) const
    {
        std::ifstream in(path / name, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }

    // Leaves the folder in place at the end (to look into after a failure).
    void keep() { kept = true; }

    std::filesystem::path path;

private:
    std::filesystem::path previous;
    bool kept = false;
};
