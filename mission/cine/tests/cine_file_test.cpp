// The cinematic text file: each key and block as the reader takes it, the values
// that carry over between blocks, the bounds it keeps, a file loaded with its
// system events, and events written back in the file's own form.
#include "foundation/files/file.h"
#include "foundation/memory/mem.h"
#include "foundation/text/def.h"
#include "mission/cine/cine.h"
#include "mission/cine/cine_event.h"
#include "mission/session/text_local.h"
#include "testsupport/tempdir.h"
#include "tools/datakit/deffile.h"
#include "tools/datakit/strtab.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks the cinematic reader by feeding it lines and looking at the events that appear in
// cine_State. The fixture calls cine_Init around each test because that state is global. Most
// tests skip the file system: read tokenizes each line and calls cine_ReadKey, and events and only
// then fetch the results. A table covers blocks that give one event or none, one test writes
// events out and reads them back, and a derived fixture loads a real file together with its
// mission text.
class CineFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        cine_Init();
        cine_State.view[2] = 640;
        cine_State.view[3] = 480;
    }
    // Clears the global state again, so the events of one test are not left for whichever test
    // runs next.
    void TearDown() override { cine_Init(); }

    // Feeds the lines to the reader as def_LoadFile does; the reader's last answer.
    static int32_t read(const std::vector<std::string>& lines)
    {
        int32_t n = 0, rc = 0;
        for (const std::string& l : lines) {
            DefTokens t;
            def_Tokenize(&t, l.c_str());
            if (t.count == 0)
                continue;
            // Only lines with tokens are numbered. A result other than 0 ends the loop, so the
            // lines after it never reach the reader, which tests of early stops rely on.
            rc = cine_ReadKey(&t, ++n);
            if (rc)
                break;
        }
        return rc;
    }
    static std::vector<CineEvent*> events()
    {
        // A snapshot in list order. The pointers still belong to the list, so they are of use only
        // until the events are destroyed.
        std::vector<CineEvent*> v;
        for (CineEvent* e = cine_State.head; e; e = e->next)
            v.push_back(e);
        return v;
    }
    // The cast is unchecked, so T has to be the class that goes with the kind. Gives null when
    // there is no such event, which is why callers assert on the result first. A second match
    // fails the test but does not stop it, and the last one found is returned.
    template <class T> static T* only(int32_t kind)
    {
        T* found = nullptr;
        for (CineEvent* e : events())
            if (e->Kind() == kind) {
                EXPECT_EQ(found, nullptr) << "two of kind " << kind;
                found = static_cast<T*>(e);
            }
        return found;
    }
};

TEST_F(CineFile, a_block_that_omits_a_value_takes_it_from_the_key_that_set_it_last)
{
    // CINDEX stores 2 in the field that FADETYPE would set, and END does not clear it. The camera
    // block also makes a camera motion, so the letterbox is looked up by its kind and not by its
    // place in the list.
    read({"BEGIN MOVECAMERA", "CINDEX CAMERA2", "END", "BEGIN LETTERBOX", "TICKS_DURATION 10", "END"});
    auto* l = only<CineLetterbox>(CINE_LETTERBOX);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->fadeType, 2); // FADEOUT, from the camera number 2
    EXPECT_EQ(l->duration, 10);
}

TEST_F(CineFile, fov_and_curve_before_cend_are_lost_and_after_it_kept)
{
    // Both blocks use the same three values; only their place relative to CEND differs. The first
    // block gives them before CEND and loses them, the second gives them after it.
    read({"BEGIN MOVECAMERA", "TICKS_START 100", "TICKS_DURATION 50", "CINDEX CAMERA1", "FOV 3932160",
          "CURVE_TYPE 2", "CURVE_PARAM 0.5", "CBEGIN 1.5 -2.25 30 90 -10 0", "CEND 3 4 5 12.9 0 0", "END",
          "BEGIN MOVECAMERA", "CINDEX CAMERA3", "CEND 0 0 0 0 0 0", "FOV 3932160", "CURVE_TYPE 2",
          "CURVE_PARAM 0.5", "END"});
    std::vector<CineMoveCamera*> moves;
    std::vector<CineCameraMotion*> motions;
    for (CineEvent* e : events()) {
        if (e->Kind() == CINE_MOVECAMERA)
            moves.push_back(static_cast<CineMoveCamera*>(e));
        if (e->Kind() == CINE_CAMERAMOTION)
            motions.push_back(static_cast<CineCameraMotion*>(e));
    }
    ASSERT_EQ(moves.size(), 2u);
    ASSERT_EQ(motions.size(), 2u);
    // The moves are told apart by camera number, so the checks do not depend on the order of the
    // list.
    const CineMoveCamera* first = moves[1]->path.camera == 1 ? moves[1] : moves[0];
    const CineMoveCamera* second = moves[1]->path.camera == 3 ? moves[1] : moves[0];
    // The default field of view, which CEND put back over the 3932160 given before it.
    EXPECT_EQ(first->path.fov, 0x500000);
    EXPECT_EQ(first->path.curveType, 0);
    EXPECT_FLOAT_EQ(first->path.curveParam, 0.0f);
    EXPECT_EQ(second->path.fov, 3932160);
    EXPECT_EQ(second->path.curveType, 2);
    EXPECT_FLOAT_EQ(second->path.curveParam, 0.5f);
    // Positions are trunc(v x 65536), angles whole degrees x 11930465 (12.9 reads as 12).
    EXPECT_EQ(first->path.beginState.pos.x, 98304);
    EXPECT_EQ(first->path.beginState.pos.y, -147456);
    EXPECT_EQ(first->path.beginState.ang[0], 90u * 11930465u);
    EXPECT_EQ(first->path.beginState.ang[1], static_cast<uint32_t>(-10 * 11930465));
    EXPECT_EQ(first->path.endState.ang[0], 12u * 11930465u);
    // The camera motion of the first move runs 48 ticks ahead of it.
    const CineCameraMotion* m = motions[0]->path.camera == 1 ? motions[0] : motions[1];
    EXPECT_EQ(m->start, 52);
    // Only the motion is marked as a system event; the move the file asked for is not.
    EXPECT_EQ(m->system, 1);
    EXPECT_EQ(first->system, 0);
}

struct KeyCase {
    // Becomes the last part of the test's name, so it has to be unique within the table and made
    // of letters, digits and underscores.
    const char* name;
    std::vector<std::string> lines;
    // With 0 here the test expects the lines to leave no event at all.
    int32_t kind;    // the only event made, 0 none
    int32_t start;   // of that event
    int32_t end;     // start + duration
};

class CineFileKeys : public CineFile, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(CineFileKeys, a_block_makes_its_event_or_none)
{
    const KeyCase& c = GetParam();
    read(c.lines);
    int32_t made = 0;
    // Camera motions are passed over because the reader adds them by itself, so they are not what
    // a case counts.
    for (CineEvent* e : events())
        if (e->Kind() != CINE_CAMERAMOTION) {
            ++made;
            EXPECT_EQ(e->Kind(), c.kind);
            EXPECT_EQ(e->start, c.start);
            EXPECT_EQ(e->End(), c.end);
        }
    EXPECT_EQ(made, c.kind ? 1 : 0);
}

// Cases whose numbers need a word: the teletype asks for 100 and is moved to 465, so 200 ticks end
// at 665. The chapter marker ignores its duration of 5 and ends at 1000 + 1031. OBJECT_SSN 7 and
// FOV 5242880 land in the fields that hold camera numbers, so those blocks are dropped. After the
// unknown TEXTFADE no block is open, so its END stops the reading and the sound marker behind it
// is not made either.
INSTANTIATE_TEST_SUITE_P(
    Table, CineFileKeys,
    ::testing::Values(
        KeyCase{"teletype_starts_at_465_at_the_earliest",
                {"BEGIN TELETYPE", "TICKS_START 100", "TICKS_DURATION 200", "STRING x", "END"},
                CINE_TELETYPE, 465, 665},
        KeyCase{"chapter_marker_lasts_its_start_plus_31",
                {"BEGIN CHAPTERMARKER", "TICKS_START 1000", "TICKS_DURATION 5", "END"}, CINE_CHAPTERMARKER, 1000,
                2031},
        KeyCase{"sound_marker_keeps_its_duration",
                {"BEGIN SOUNDMARKER", "TICKS_START 7", "TICKS_DURATION 5", "END"}, CINE_SOUNDMARKER, 7, 12},
        KeyCase{"keys_and_words_in_any_case",
                {"begin letterbox", "ticks_start 3", "Ticks_Duration 4", "fadetype fadein", "end"}, CINE_LETTERBOX, 3,
                7},
        KeyCase{"font_slot_16_is_refused",
                {"BEGIN TELETYPE", "FONTINDEX 16", "STRING x", "END"}, 0, 0, 0},
        KeyCase{"negative_font_slot_is_refused",
                {"BEGIN TELETYPE", "FONTINDEX -1", "STRING x", "END"}, 0, 0, 0},
        KeyCase{"camera_number_from_an_object_id_is_refused",
                {"BEGIN MOVECAMERA", "OBJECT_SSN 7", "END"}, 0, 0, 0},
        KeyCase{"edit_fade_to_a_camera_from_a_field_of_view_is_refused",
                {"BEGIN EDITFADE", "CINDEX_BEGIN CAMERA1", "FOV 5242880", "END"}, 0, 0, 0},
        KeyCase{"an_unknown_type_opens_no_block",
                {"BEGIN TEXTFADE", "TICKS_START 5", "END", "BEGIN SOUNDMARKER", "TICKS_START 9", "END"}, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CineFile, huge_ticks_never_overflow_the_end)
{
    // The first start fits in 32 bits and the others do not; all are held to 2^30. The sound
    // marker then ends at 2^31 and the chapter marker at 2^30 + 2^30 + 31, which is why ends are
    // compared as 64-bit values.
    read({"BEGIN CHAPTERMARKER", "TICKS_START 2147483647", "END", "BEGIN SOUNDMARKER", "TICKS_START 99999999999",
          "TICKS_DURATION 99999999999", "END"});
    for (CineEvent* e : events()) {
        EXPECT_EQ(e->start, 1 << 30);
        EXPECT_GT(e->End(), int64_t(1) << 30);
    }
    EXPECT_EQ(cine_LastEnd(), (int64_t(1) << 31) + 31);
}

TEST_F(CineFile, end_outside_a_block_stops_the_reading_and_keeps_what_was_made)
{
    // The third END has no open block, so the reader answers 1 there. The marker after it is not
    // read, which leaves the two made before.
    EXPECT_EQ(read({"BEGIN SOUNDMARKER", "TICKS_START 3", "TICKS_DURATION 4", "END", "BEGIN SOUNDMARKER", "END",
                    "END", "BEGIN SOUNDMARKER", "END"}),
              1);
    ASSERT_EQ(cine_State.count, 2);
    // END cleared the start and the duration for the next block.
    EXPECT_EQ(cine_State.head->start, 0);
    EXPECT_EQ(cine_State.head->duration, 0);
}

TEST_F(CineFile, colours_take_each_part_mod_256_and_strings_their_line_breaks)
{
    // 300 is 44 mod 256 (0x2C), -1 is 255 and 7 stays, giving 2C FF 07 under the FF top byte. The
    // quotes keep the caption in one token. No text table has it as a key, so the key itself
    // becomes the caption and its backslash-n a line break.
    read({"BEGIN IMAGEFADE", "RGB 300 -1 7", "FADESOURCE RGB", "FILENAME pic.pcx", "END", "BEGIN TELETYPE",
          "STRING \"Line one\\nLine two\"", "TICKS_START 500", "END"});
    auto* f = only<CineImageFade>(CINE_IMAGEFADE);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->colour, 0xFF2CFF07u);
    EXPECT_EQ(f->source, 1);
    EXPECT_STREQ(f->fileName, "pic.pcx");
    auto* t = only<CineTeletype>(CINE_TELETYPE);
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(t->text, "Line one\nLine two");
}

TEST_F(CineFile, long_texts_and_names_are_cut_to_their_fields)
{
    const std::string name(600, 'n');
    read({"BEGIN IMAGEFADE", "FILENAME " + name, "END"});
    auto* f = only<CineImageFade>(CINE_IMAGEFADE);
    ASSERT_NE(f, nullptr);
    // The name field holds 256 bytes with the terminator, so 255 of the 600 characters remain.
    EXPECT_EQ(std::string(f->fileName), std::string(255, 'n'));
    // A caption longer than the value's 1023 characters keeps 1023.
    CineTeletype t(500, 0, std::string(3000, 'a').c_str(), 0, 0, 0);
    // Built directly and not through the reader, so this checks the limit kept by the event
    // itself.
    EXPECT_EQ(std::string(t.text).size(), 1023u);
}

TEST_F(CineFile, a_short_line_reads_its_missing_operands_as_empty)
{
    // CBEGIN gives only x, CBEGIN_COM only the mode and OBJECT_BEGIN nothing. The missing operands
    // read as 0, and an object id of 0 gives a null pointer without a lookup.
    read({"BEGIN MOVECAMERA", "CINDEX CAMERA1", "CBEGIN 2", "CBEGIN_COM 1", "OBJECT_BEGIN", "END"});
    auto* m = only<CineMoveCamera>(CINE_MOVECAMERA);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->path.beginState.pos.x, 2 * 65536);
    EXPECT_EQ(m->path.beginState.pos.y, 0);
    EXPECT_EQ(m->path.beginRel.posMode, 1);
    EXPECT_EQ(m->path.beginRel.posObject, nullptr);
}

TEST_F(CineFile, object_angles_are_read_through_the_integer_rule)
{
    read({"BEGIN MOVEOBJECT", "OBJECT_SSN 12", "OBJECT_BEGIN 1 2 3 90 45 -90", "END"});
    auto* m = only<CineMoveObject>(CINE_MOVEOBJECT);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->objectId, 12);
    // ((90 x 65536) / 360) x 65536 = 16384 x 65536.
    EXPECT_EQ(m->begin.ang[0], 16384u * 65536u);
    // 45 x 65536 / 360 is 8192 exactly, so nothing is cut off here.
    EXPECT_EQ(m->begin.ang[1], 8192u * 65536u);
    EXPECT_EQ(m->begin.ang[2], static_cast<uint32_t>(-16384 * 65536));
}

TEST_F(CineFile, the_file_name_replaces_everything_after_the_first_dot)
{
    char out[32];
    ASSERT_TRUE(cine_FileName("sptmr_12.bms", out, sizeof out));
    EXPECT_STREQ(out, "sptmr_12.cin");
    // The cut is at the first dot, not the last, so "b.c" goes as a whole.
    ASSERT_TRUE(cine_FileName("a.b.c", out, sizeof out));
    EXPECT_STREQ(out, "a.cin");
    ASSERT_TRUE(cine_FileName("plain", out, sizeof out));
    EXPECT_STREQ(out, "plain.cin");
    // The stem has 20 characters and needs 25 bytes with the extension and terminator; 8 were
    // offered.
    EXPECT_FALSE(cine_FileName("much_too_long_a_name.bms", out, 8));
}

TEST_F(CineFile, written_events_read_back_the_same)
{
    // The values are chosen to survive the trip through text: positions are whole units, angles
    // whole degrees times 11930465, and the caption starts at 500, above the 465 the reader would
    // raise it to.
    CineCameraPath p{};
    p.camera = 2;
    p.beginState = Placement{{10 * 65536, -20 * 65536, 30 * 65536}, {90u * 11930465u, 0, 0}};
    p.endState = Placement{{40 * 65536, 50 * 65536, 60 * 65536}, {0, static_cast<uint32_t>(-20 * 11930465), 0}};
    p.fov = 70 << 16;
    p.curveType = 1;
    // The header line is written by hand, since the events write only their own blocks.
    std::string text = "PRIMARYCAMERA_INDEX CAMERA2\r\n";
    // Creating the events puts them in the list; the vector only keeps their order for writing.
    std::vector<CineEvent*> made = {
        new CineImageFade(5, 60, "loadscrn.pcx", 2, 1, 10, 0xFF102030u), new CineLetterbox(0, 62, 1),
        new CineMoveCamera(100, 200, p), new CineEditFade(300, 40, 1, 2),
        new CineTeletype(500, 0, "two\nlines", 60.0f, 500.0f, 3), cine_NewChapterMarker(700),
        new CineMoveObject(10, 20, 12, Placement{{65536, 0, 0}, {}}, Placement{{0, 65536, 0}, {}}),
    };
    const int32_t rect[4] = {1, 2, 300, 400};
    made.push_back(new CineSubImageFade(20, 80, "title.pcx", 10, 15, 5, rect));
    for (const CineEvent* e : made)
        e->Write(text);
    // The originals have to go before the reading, or only would find two of each kind. The
    // pointers in made are not used after this.
    cine_DestroyEvents();
    std::vector<std::string> lines;
    // Relies on each written line ending in CR LF. The 2 steps over that pair.
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find("\r\n", at);
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    read(lines);
    EXPECT_EQ(cine_State.primaryCamera, 2);
    auto* f = only<CineImageFade>(CINE_IMAGEFADE);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->colour, 0xFF102030u);
    // The pause, fade type and source share v3, v1 and v2 with other blocks, so the checks below
    // also show that each block writes the values it needs and does not lean on the one before.
    EXPECT_EQ(f->pause, 10);
    EXPECT_EQ(f->fadeType, 2);
    EXPECT_EQ(f->source, 1);
    EXPECT_STREQ(f->fileName, "loadscrn.pcx");
    auto* m = only<CineMoveCamera>(CINE_MOVECAMERA);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->start, 100);
    EXPECT_EQ(m->path.camera, 2);
    EXPECT_EQ(m->path.fov, 70 << 16);
    EXPECT_EQ(m->path.curveType, 1);
    EXPECT_EQ(m->path.beginState.pos.y, -20 * 65536);
    EXPECT_EQ(m->path.beginState.ang[0], 90u * 11930465u);
    EXPECT_EQ(m->path.endState.ang[1], static_cast<uint32_t>(-20 * 11930465));
    auto* ef = only<CineEditFade>(CINE_EDITFADE);
    ASSERT_NE(ef, nullptr);
    EXPECT_EQ(ef->fromCamera, 1);
    EXPECT_EQ(ef->toCamera, 2);
    auto* t = only<CineTeletype>(CINE_TELETYPE);
    ASSERT_NE(t, nullptr);
    // The line break has to leave as backslash-n and come back as one character.
    EXPECT_STREQ(t->text, "two\nlines");
    EXPECT_EQ(t->fontSlot, 3);
    auto* o = only<CineMoveObject>(CINE_MOVEOBJECT);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->objectId, 12);
    EXPECT_EQ(o->end.pos.y, 65536);
    auto* s = only<CineSubImageFade>(CINE_SUBIMAGEFADE);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->rect[2], 300);
    EXPECT_EQ(s->fadeOut, 15);
    EXPECT_EQ(s->pause, 5);
    ASSERT_NE(only<CineMarker>(CINE_CHAPTERMARKER), nullptr);
    // A chapter marker at 700 lasts 731 ticks, so its end follows from the start alone.
    EXPECT_EQ(only<CineMarker>(CINE_CHAPTERMARKER)->End(), 1431);
}

// A file on disk: read through the definition-file reader, scrambled, with the
// system events and the mission's region caption.
class CineFileOnDisk : public CineFile {
protected:
    // The mission text has to be loaded before any test body runs, because cine_LoadFile reads the
    // region and time from it when it adds the caption.
    void SetUp() override
    {
        CineFile::SetUp();
        ASSERT_EQ(mem_Init(), 0);
        file_Init();
        dir.write("m1.bin", dkstr_Build({{"CineText", {{"STRREGION", "North Valley"}, {"STRTIME", "Dawn"}}}}));
        // The mission is named m1.bms and its table is found in m1.bin, written just above.
        ASSERT_NE(text_LoadMissionTable("m1.bms"), nullptr);
    }
    // Does not call the base version but repeats its cine_Init, and then frees the mission's text
    // table.
    void TearDown() override
    {
        cine_Init();
        text_FreeMissionTable();
    }
    TempDir dir{"cinefile"};
};

TEST_F(CineFileOnDisk, system_events_add_the_fades_bars_and_the_region_caption)
{
    // Built with the seed cine_LoadFile passes to the definition reader; with another one the
    // lines would not come back. The sound marker ends at 100 + 400 = 500, the latest end in the
    // list when the closing bars are placed.
    dir.write("m1.cin", dkdef_Build(dkdef_Lines({"EDITOR_FLAGS Show_Ticks, Use_System_Events",
                                                 "PRIMARYCAMERA_INDEX CAMERA1", "BEGIN SOUNDMARKER",
                                                 "TICKS_START 100", "TICKS_DURATION 400", "END"}),
                                    def_GetSeed()));
    ASSERT_EQ(cine_LoadFile("m1.cin"), 0);
    // Both flags are set: 1 for Show_Ticks and 2 for Use_System_Events. The comma only separates
    // the words.
    EXPECT_EQ(cine_State.editorFlags, 3u);
    EXPECT_EQ(cine_State.savedPrimaryCamera, 1);
    // Each event as kind@start+duration, with an s for a system event, so a mismatch prints the
    // whole list at once.
    std::vector<std::string> seen;
    for (CineEvent* e : events())
        seen.push_back(std::to_string(e->Kind()) + "@" + std::to_string(e->start) + "+" +
                       std::to_string(e->duration) + (e->system ? "s" : ""));
    // The image fade and the bars at 0, the marker, the caption at 93, the bars
    // out where the list ended then (500).
    EXPECT_EQ(seen, (std::vector<std::string>{"1@0+93s", "2@0+62s", "5@93+372s", "9@100+400", "2@500+62s"}));
    auto* t = only<CineTeletype>(CINE_TELETYPE);
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(t->text, "North Valley\n\nDawn");
    EXPECT_EQ(cine_LoadFile("missing.cin"), 1);
}

} // namespace
