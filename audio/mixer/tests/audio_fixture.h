#pragma once
// Shared set-up of the audio tests: a fresh temporary working folder (the
// mixer reads "reverb.def" from it), the heaps and the file manager, and the
// mixer started without a device unless a test asks for one.
#include <gtest/gtest.h>

#include "audio/mixer/audiomgr.h"
#include "audio/mixer/dsnd.h"
#include "foundation/files/file.h"
#include "foundation/memory/mem.h"
#include "foundation/platform/sysblock.h"
#include "platform/sound.h"
#include "testsupport/tempdir.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class AudioTest : public ::testing::Test {
protected:
    std::unique_ptr<TempDir> folder;
    std::filesystem::path dir;

    void SetUp() override
    {
        folder = std::make_unique<TempDir>("swa-audio");
        dir = folder->path;
        mem_Init();
        file_Init();
        plat_SoundSetManualClock(true);
        sys_Block.active.store(0);
    }
    void TearDown() override
    {
        audio_Shutdown();
        plat_SoundSetManualClock(false);
        sys_Block.active.store(0);
        folder.reset();
    }

    void writeFile(const std::string& name, const std::string& text)
    {
        FILE* f = std::fopen(name.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }

    // Starts the mixer with that many output channels.
    void start(uint32_t channels)
    {
        audio_OutputMode = channels;
        audio_Init();
        audio_SetStreamVolume(255); // other tests leave the music's volume behind
    }

    // Mixes frames and returns the interleaved samples.
    std::vector<int16_t> mix(uint32_t frames)
    {
        uint32_t fb = audiomgr_BytesPerFrame();
        std::vector<uint8_t> bytes(size_t(frames) * fb);
        EXPECT_EQ(audiomgr_Mix(bytes.data(), uint32_t(bytes.size())), bytes.size());
        std::vector<int16_t> s(bytes.size() / 2);
        for (size_t i = 0; i < s.size(); ++i)
            s[i] = int16_t(uint16_t(bytes[2 * i] | (bytes[2 * i + 1] << 8)));
        return s;
    }
};

// Keeps a sound's bytes 16-aligned and alive for a test.
struct SoundBytes {
    std::vector<uint8_t> store;
    explicit SoundBytes(const std::vector<uint8_t>& b)
        : store(b.size() + 16)
    {
        std::copy(b.begin(), b.end(), data());
        size = uint32_t(b.size());
    }
    uint8_t* data()
    {
        uintptr_t p = reinterpret_cast<uintptr_t>(store.data());
        return store.data() + ((16 - p % 16) % 16);
    }
    const AudioSound* sound() { return reinterpret_cast<const AudioSound*>(data()); }
    uint32_t size = 0;
};
