// Shared helpers of the service tests: typed access to the current host's tables.
#pragma once

#include <gtest/gtest.h>

#include "framework/host/lwrender.h"
#include "refhost/motion/vec3.h"
#include "refhost/scene/host_handles.h"
#include "refhost/services/service_host.h"

namespace refhost::test {

template <typename T> T* service(const char* name) {
    return static_cast<T*>(ServiceHost::globalFunc()(name, GFUSE_TRANSIENT));
}

inline Vec3 param(const LWItemInfo* info, ItemId id, LWItemParam which, double time) {
    LWDVector v = {-1, -1, -1};
    info->param(toItemHandle(id), which, time, v);
    return {v[0], v[1], v[2]};
}

inline void expectNear(Vec3 actual, Vec3 expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-9) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-9) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-9) << what;
}

} // namespace refhost::test
