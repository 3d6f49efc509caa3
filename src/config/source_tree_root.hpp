// The source tree this build was made from, recorded in one small generated source of the build tree
// so that no absolute path reaches the other files' compile commands (a second checkout of the same
// commit then compiles them from the compiler cache).
#pragma once

namespace gemsight::config {

const char* built_source_tree_root();

} // namespace gemsight::config
