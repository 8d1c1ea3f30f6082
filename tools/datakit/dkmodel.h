#pragma once
// Models from a readable description of our own: boxes, cylinders and lathed
// shapes on named nodes, with LODs, materials, points, channels, collision
// boxes, occluders and lights, made into the writer's model (dk3di.h).
//
// One statement a line; '#' starts a comment; lengths in world units in
// Direct3D axes (y up); colours as three numbers 0-255 or six hex digits.
//   model NAME kind M|S|P [radius R] [class CODE]
//   image FILE solid|checks|stripes W H RRGGBB [RRGGBB]   a picture to make
//   texture ID FILE [alpha FILE] [flags N] [size W H]
//   channel NAME                                          a control register
//   tangents                                              write the vertex stream
//   lod THRESHOLD                                         the next LOD (units)
//     frames COUNT TIME                  the LOD's animated texture: COUNT frames, TIME frames each
//     material NAME colour R G B [texture ID] [mode N] [normalmap] [blend N]
//                   [alphatest REF] [twosided] [env N] [glow R G B] [frames N COUNTER]
//       (glow: the vertex colour of its shapes, the light they give off
//        themselves; black when not given; frames: an animated texture of N
//        frames, this material and the ones after it, by frame counter COUNTER)
//     node NAME [pivot X Y Z] [parent NAME] [spin x|y|z CHANNEL]
//     box MATERIAL centre X Y Z size W H D
//     cylinder MATERIAL centre X Y Z radius R length L [axis x|y|z] [sides N]
//     lathe MATERIAL centre X Y Z [sides N] profile R0 Y0 R1 Y1 ...
//   point NAME X Y Z [node NAME] [dir X Y Z] [type CODE]
//   light X Y Z radius R [owner N]
//   collision TYPE [node NAME] [value N] box centre X Y Z size W H D
//   occluder KIND [cells A B] box centre X Y Z size W H D
// Shapes go on the last node of their LOD (a first node is made when none is
// named). Skin models ('P') bind every shape's vertices to its node as a bone.
#include "tools/datakit/dk3di.h"

#include <cstdint>
#include <string>
#include <vector>

struct DkModelImage {
    std::string name, pattern;
    int width = 0, height = 0;
    uint32_t colours[2] = {};
};

// true with the model and the pictures it asks for; false with "line N: ..." in error.
bool dkmodel_Parse(const std::string& text, Dk3diModel* out, std::vector<DkModelImage>* images, std::string* error);
// The picture of an image statement, 0xAARRGGBB, top row first.
std::vector<uint32_t> dkmodel_ImagePixels(const DkModelImage& image);
