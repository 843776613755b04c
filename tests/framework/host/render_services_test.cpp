#include "framework/host/lwtypes.h"

#include <gtest/gtest.h>

TEST(HostInterface, render_services_testPlaceholder) { SUCCEED(); }
