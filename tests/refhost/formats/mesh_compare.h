// Field-by-field comparison of object meshes for the format tests.
#pragma once

#include "refhost/scene/object_mesh.h"

namespace refhost::test {

// Adds a GoogleTest failure for every difference between `a` and `b`.
void expectSameMesh(const ObjectMesh& a, const ObjectMesh& b);

} // namespace refhost::test
