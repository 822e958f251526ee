// The reading of libwayland's request trace on small traces of the shapes SDL writes: a
// buffer scale (SDL 2), a viewport (SDL 3 at fractional scales), and object ids used again.
#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "protocol_trace.h"

namespace kolvex::testing {
namespace {

using Sizes = std::set<std::pair<int, int>>;

struct TraceCase {
  std::string name;
  std::string trace;
  std::set<int> scales;
  Sizes sizes, destinations;
};

std::ostream& operator<<(std::ostream& out, const TraceCase& c) {
  return out << c.name;
}

// The lines as libwayland prints them, a timestamp first.
std::string lines(std::initializer_list<const char*> requests) {
  std::string trace;
  for (const char* r : requests) trace += std::string("[ 1234.567]  -> ") + r + "\n";
  return trace;
}

class WindowBuffersTest : public ::testing::TestWithParam<TraceCase> {};

TEST_P(WindowBuffersTest, ReadsTheWindowSurfacesBuffers) {
  const TraceCase& c = GetParam();
  const WindowBuffers found = windowBuffers(c.trace);
  EXPECT_EQ(found.scales, c.scales);
  EXPECT_EQ(found.sizes, c.sizes);
  EXPECT_EQ(found.destinations, c.destinations);
}

INSTANTIATE_TEST_SUITE_P(
    Traces, WindowBuffersTest,
    ::testing::Values(
        // The cursor's surface and its buffer are not the window's.
        TraceCase{
            "BufferScale",
            lines({"wl_compositor@5.create_surface(new id wl_surface@3)",
                   "wl_compositor@5.create_surface(new id wl_surface@28)",
                   "wl_surface@28.set_buffer_scale(2)",
                   "xdg_wm_base@9.get_xdg_surface(new id xdg_surface@34, wl_surface@28)",
                   "wl_shm_pool@36.create_buffer(new id wl_buffer@37, 0, 400, 800, 1600, 1)",
                   "wl_shm_pool@30.create_buffer(new id wl_buffer@40, 0, 24, 24, 96, 1)",
                   "wl_surface@3.set_buffer_scale(1)", "wl_surface@3.attach(wl_buffer@40, 0, 0)",
                   "wl_surface@28.attach(wl_buffer@37, 0, 0)"}),
            {2},
            {{400, 800}},
            {}},
        TraceCase{"Viewport",
                  lines({"wl_compositor@5.create_surface(new id wl_surface@20)",
                         "wp_viewporter@12.get_viewport(new id wp_viewport@21, wl_surface@20)",
                         "xdg_wm_base@9.get_xdg_surface(new id xdg_surface@22, wl_surface@20)",
                         "wp_viewport@21.set_destination(200, 400)",
                         "zwp_linux_buffer_params_v1@30.create_immed(new id wl_buffer@31, 300, "
                         "600, 875713112, 0)",
                         "wl_surface@20.attach(wl_buffer@31, 0, 0)"}),
                  {},
                  {{300, 600}},
                  {{200, 400}}},
        // libwayland 1.23's form: ids after "#", the queue named before the arrow.
        TraceCase{"NewerLibwayland",
                  "[3272.129] {Default Queue}  -> wl_compositor#5.create_surface(new id "
                  "wl_surface#31)\n"
                  "[3272.130] {Default Queue}  -> wl_surface#31.set_buffer_scale(2)\n"
                  "[3272.131] {Default Queue}  -> xdg_wm_base#9.get_xdg_surface(new id "
                  "xdg_surface#34, wl_surface#31)\n"
                  "[3272.189] {mesa egl surface queue}  -> wl_shm_pool#39.create_buffer(new id "
                  "wl_buffer#40, 0, 400, 800, 1600, 1)\n"
                  "[3272.219] {mesa egl surface queue}  -> wl_surface#31.attach(wl_buffer#40, 0, "
                  "0)\n",
                  {2},
                  {{400, 800}},
                  {}},
        // A window made again on ids used before: only what came after counts, and a
        // buffer id made anew has its new size.
        TraceCase{"IdsUsedAgain",
                  lines({"wl_compositor@5.create_surface(new id wl_surface@28)",
                         "wl_surface@28.set_buffer_scale(1)",
                         "xdg_wm_base@9.get_xdg_surface(new id xdg_surface@34, wl_surface@28)",
                         "wl_shm_pool@36.create_buffer(new id wl_buffer@37, 0, 200, 400, 800, 1)",
                         "wl_surface@28.attach(wl_buffer@37, 0, 0)",
                         "wl_compositor@5.create_surface(new id wl_surface@28)",
                         "wl_surface@28.set_buffer_scale(2)",
                         "xdg_wm_base@9.get_xdg_surface(new id xdg_surface@34, wl_surface@28)",
                         "wl_shm_pool@36.create_buffer(new id wl_buffer@37, 0, 400, 800, 1600, 1)",
                         "wl_surface@28.attach(wl_buffer@37, 0, 0)"}),
                  {2},
                  {{400, 800}},
                  {}}),
    [](const auto& test) { return test.param.name; });

// The buffers in the order committed, each with the scale set with it and how often the
// client had been told of outputs before it: what tells a client that followed a change of
// scale from one that did not. An attach takes effect at its commit, with a scale set before
// or after the attach; the events count, the client's requests do not.
TEST(AttachedBuffersTest, ReadsEachCommittedBufferWithItsScales) {
  const std::string trace =
      lines({"wl_compositor@5.create_surface(new id wl_surface@28)",
             "xdg_wm_base@9.get_xdg_surface(new id xdg_surface@34, wl_surface@28)",
             "wl_shm_pool@36.create_buffer(new id wl_buffer@37, 0, 200, 400, 800, 1)",
             "wl_shm_pool@36.create_buffer(new id wl_buffer@38, 0, 400, 800, 1600, 1)"}) +
      "[ 1234.600] wl_output@24.scale(1)\n" +
      lines({"wl_surface@28.attach(wl_buffer@37, 0, 0)", "wl_surface@28.commit()",
             "wl_surface@28.commit()", "wl_output@24.release()"}) +
      "[ 1234.700] wl_output@24.scale(2)\n"
      "[ 1234.701] wl_surface@28.enter(wl_output@24)\n" +
      lines({"wl_surface@28.attach(wl_buffer@37, 0, 0)", "wl_surface@28.commit()",
             "wl_surface@28.attach(wl_buffer@38, 0, 0)", "wl_surface@28.set_buffer_scale(2)",
             "wl_surface@28.commit()"});
  const std::vector<AttachedBuffer> expected = {
      {200, 400, 1, 1}, {200, 400, 1, 3}, {400, 800, 2, 3}};
  EXPECT_EQ(windowBuffers(trace).attached, expected);
}

// A buffer is attached again only once the compositor has released it; a buffer id made
// anew is a new buffer.
TEST(AttachedBuffersTest, CountsBuffersAttachedAgainBeforeTheirRelease) {
  const std::string start =
      lines({"wl_compositor@5.create_surface(new id wl_surface@28)",
             "xdg_wm_base@9.get_xdg_surface(new id xdg_surface@34, wl_surface@28)",
             "wl_shm_pool@36.create_buffer(new id wl_buffer@37, 0, 200, 400, 800, 1)",
             "wl_shm_pool@36.create_buffer(new id wl_buffer@38, 0, 200, 400, 800, 1)",
             "wl_surface@28.attach(wl_buffer@37, 0, 0)", "wl_surface@28.commit()",
             "wl_surface@28.attach(wl_buffer@38, 0, 0)", "wl_surface@28.commit()"});
  const std::string releasedFirst = "[ 1234.600] wl_buffer@37.release()\n";
  const std::string again = lines({"wl_surface@28.attach(wl_buffer@37, 0, 0)"});
  const std::string madeAnew =
      lines({"wl_shm_pool@36.create_buffer(new id wl_buffer@37, 0, 400, 800, 1600, 1)"});
  EXPECT_EQ(windowBuffers(start + releasedFirst + again).attachedWhileHeld, 0);
  EXPECT_EQ(windowBuffers(start + again).attachedWhileHeld, 1);
  EXPECT_EQ(windowBuffers(start + madeAnew + again).attachedWhileHeld, 0);
}

}  // namespace
}  // namespace kolvex::testing
