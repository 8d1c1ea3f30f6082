#pragma once
// The smallest model a test can load: one LOD of one triangle in one section,
// to which a test adds the points, volumes or lights it looks at.
#include "tools/datakit/dk3di.h"

inline Dk3diModel testmodel_Triangle()
{
    Dk3diModel m;
    m.vertices.resize(3);
    Dk3diPart p;
    p.groups.resize(1);
    p.groups[0].lists.resize(1);
    Dk3diBatch b;
    b.indices = {0, 1, 2};
    p.groups[0].lists[0].first.push_back(b);
    p.sections.resize(1);
    m.parts = {p};
    return m;
}
