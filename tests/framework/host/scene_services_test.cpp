#include "framework/host/lwtypes.h"

#include <gtest/gtest.h>

TEST(HostInterface, scene_services_testPlaceholder) { SUCCEED(); }
