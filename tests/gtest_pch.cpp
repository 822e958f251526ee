// The source the shared GoogleTest header is precompiled with (gtest_pch.cmake).
