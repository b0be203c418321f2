#pragma once

#include "src/repository/EditorBase.h"

namespace kivo::connections {

// What the three connection editors tell the editor lifecycle about their kind.
EditorKind sapConnectionKind();
EditorKind sqlConnectionKind();
EditorKind ftpConnectionKind();

} // namespace kivo::connections
