/*
 * Serialises the dialogs front to back in a single pass, so each count and offset is worked out
 * from the input before the data it describes is appended.
 */
#include "tools/datakit/dlg.h"

#include "tools/datakit/dkbytes.h"

std::vector<uint8_t> dkdlg_Write(const DkDlgFile& file)
{
    DkOut o;
    o.text("DLG0", 4);
    o.u32(1);
    o.u32(0);
    o.u32(file.idDefs);
    o.u32(28);
    o.u32(uint32_t(file.dialogs.size()));
    // Offset of the first dialog, just past the ID definitions: with 3 of them, 28 + 32 * 3 = 124.
    o.u32(28 + 32 * file.idDefs);
    for (uint32_t i = 0; i < file.idDefs; ++i)
        for (int w = 0; w < 8; ++w)
            o.u32(i);
    for (const DkDialog& d : file.dialogs) {
        o.u32(0);
        o.text(d.name, 24);
        o.u32(uint32_t(d.lines.size()));
        o.zeros(20);
        for (const DkDlgLine& l : d.lines) {
            o.u32(0);
            o.text(l.entry, 24);
            o.text(l.textRef, 24);
            o.u8(l.value);
            o.u8(l.pause);
            o.zeros(2);
            for (uint32_t w : l.words)
                o.u32(w);
        }
    }
    return o.b;
}
