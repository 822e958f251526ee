/*
 * Replays a client's protocol trace one line at a time, keeping state by object id, and reduces it
 * to the facts of one window. A line goes to the first pattern it matches, and what it tells is
 * stored for whichever surface it names, as the window is only known once its xdg_surface is made.
 * Sizes come from the buffer's making, so that has to precede its attach in the trace. The
 * window's record is picked out after the last line.
 */
#include "protocol_trace.h"

#include <algorithm>
#include <map>
#include <regex>
#include <sstream>

namespace kolvex::testing {

std::ostream& operator<<(std::ostream& out, const AttachedBuffer& b) {
  return out << b.width << "x" << b.height << " at buffer scale " << b.scale << " (told " << b.told
             << " times of outputs)";
}

WindowBuffers windowBuffers(const std::string& trace) {
  // Requests only ("->"). Object ids come back into use, so a surface's facts start
  // afresh where it is made, and a buffer's size is the one it was last made with.
  static const std::regex made(
      R"(-> wl_compositor@\d+\.create_surface\(new id wl_surface@(\d+)\))");
  static const std::regex window(
      R"(-> xdg_wm_base@\d+\.get_xdg_surface\(new id xdg_surface@\d+, wl_surface@(\d+)\))");
  // The offset is matched but not captured, so width and height are groups 2 and 3 here as in the
  // dmabuf pattern, and one branch reads both.
  static const std::regex shmBuffer(
      R"(-> wl_shm_pool@\d+\.create_buffer\(new id wl_buffer@(\d+), -?\d+, (\d+), (\d+),)");
  static const std::regex dmabuf(
      R"(-> zwp_linux_buffer_params_v1@\d+\.create_immed\(new id wl_buffer@(\d+), (\d+), (\d+),)");
  static const std::regex viewport(
      R"(-> wp_viewporter@\d+\.get_viewport\(new id wp_viewport@(\d+), wl_surface@(\d+)\))");
  static const std::regex destination(R"(-> wp_viewport@(\d+)\.set_destination\((\d+), (\d+)\))");
  static const std::regex attach(R"(-> wl_surface@(\d+)\.attach\(wl_buffer@(\d+),)");
  static const std::regex scale(R"(-> wl_surface@(\d+)\.set_buffer_scale\((\d+)\))");
  static const std::regex subsurface(
      R"(-> wl_subcompositor@\d+\.get_subsurface\(new id wl_subsurface@\d+, wl_surface@(\d+), wl_surface@(\d+)\))");
  // The pattern itself holds a parenthesis followed by a quote, which would end a raw string
  // without the "re" delimiter.
  static const std::regex title(R"re(-> xdg_toplevel@\d+\.set_title\("(.*)"\))re");
  static const std::regex appId(R"re(-> xdg_toplevel@\d+\.set_app_id\("(.*)"\))re");
  // No ">" may stand before the object's name, which keeps out requests, with their arrow.
  static const std::regex released(R"(^[^>]*\bwl_buffer@(\d+)\.release\(\))");
  static const std::regex commit(R"(-> wl_surface@(\d+)\.commit\(\))");
  // Events, told to the client: no arrow.
  static const std::regex outputTold(
      R"(^[^>]*\b(wl_output@\d+\.scale\(|wl_surface@\d+\.(enter|leave)\())");

  std::map<std::string, std::pair<int, int>> bufferSizes;
  std::map<std::string, WindowBuffers> surfaces;
  std::map<std::string, std::string> viewportSurfaces;
  std::string windowSurface;
  std::map<std::string, int> surfaceScales;                   // as set last
  std::map<std::string, std::pair<int, int>> pendingBuffers;  // attached, not yet committed
  int told = 0;
  std::map<std::string, std::string> parents;  // of each subsurface
  std::set<std::string> held;                  // buffers attached and not released since
  std::string lastTitle, lastAppId;
  std::istringstream lines(trace);
  std::smatch m;
  for (std::string line; std::getline(lines, line);) {
    // libwayland 1.23 on (Debian 13) names objects "wl_surface#28" where 1.21 wrote
    // "wl_surface@28", and puts the queue's name before the arrow.
    std::replace(line.begin(), line.end(), '#', '@');
    if (std::regex_search(line, m, made)) {
      surfaces[m[1]] = {};
      parents.erase(m[1]);
      // A surface has scale 1 until one is set, so its buffers get 1 while its set of scales stays
      // empty.
      surfaceScales[m[1]] = 1;
      pendingBuffers.erase(m[1]);
    } else if (std::regex_search(line, m, window)) {
      windowSurface = m[1];
    } else if (std::regex_search(line, m, shmBuffer) || std::regex_search(line, m, dmabuf)) {
      bufferSizes[m[1]] = {std::stoi(m[2]), std::stoi(m[3])};
      held.erase(m[1]);
    } else if (std::regex_search(line, m, viewport)) {
      viewportSurfaces[m[1]] = m[2];
    } else if (std::regex_search(line, m, destination)) {
      surfaces[viewportSurfaces[m[1]]].destinations.insert({std::stoi(m[2]), std::stoi(m[3])});
    } else if (std::regex_search(line, m, attach)) {
      const auto size = bufferSizes.find(m[2]);
      // A buffer whose making was not matched has no known size, so its attach is passed over.
      if (size == bufferSizes.end()) continue;
      surfaces[m[1]].sizes.insert(size->second);
      pendingBuffers[m[1]] = size->second;
      // The insert fails if the id is still held: attaching 37, 38 and 37 again counts one, or
      // none if 37 was released in between.
      if (!held.insert(m[2]).second) ++surfaces[m[1]].attachedWhileHeld;
    } else if (std::regex_search(line, m, scale)) {
      surfaces[m[1]].scales.insert(std::stoi(m[2]));
      surfaceScales[m[1]] = std::stoi(m[2]);
    } else if (std::regex_search(line, m, commit)) {
      // The buffer and scale take effect together, at the commit.
      const auto pending = pendingBuffers.find(m[1]);
      // A commit with no new attach shows no new buffer and adds no entry.
      if (pending == pendingBuffers.end()) continue;
      // Attach 400 x 800, set scale 2, commit after three events: {400, 800, 2, 3}. The scale
      // stays for later commits, the pending buffer does not.
      surfaces[m[1]].attached.push_back(
          {pending->second.first, pending->second.second, surfaceScales[m[1]], told});
      pendingBuffers.erase(pending);
    } else if (std::regex_search(line, m, released)) {
      held.erase(m[1]);
    } else if (std::regex_search(line, m, outputTold)) {
      ++told;
    } else if (std::regex_search(line, m, subsurface)) {
      parents[m[1]] = m[2];
    } else if (std::regex_search(line, m, title)) {
      lastTitle = m[1];
    } else if (std::regex_search(line, m, appId)) {
      lastAppId = m[1];
    }
  }
  WindowBuffers found = surfaces[windowSurface];
  for (const auto& [child, parent] : parents) {
    // Only direct children of the window count.
    if (parent == windowSurface) found.subsurfaceSizes.merge(surfaces[child].sizes);
  }
  found.title = lastTitle;
  found.appId = lastAppId;
  return found;
}

std::string untracedLines(const std::string& errorOutput) {
  std::string kept;
  std::istringstream lines(errorOutput);
  for (std::string line; std::getline(lines, line);) {
    // Searching backwards from position 0 tests just the line's first character.
    if (line.rfind('[', 0) != 0) kept += line + "\n";
  }
  return kept;
}

}  // namespace kolvex::testing
