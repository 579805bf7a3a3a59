#pragma once
// The program's skin, carried in it as a constant block in the kit's format (".SHE").

#include <cstdint>
#include <span>

#include "look/SkinWriter.h"

namespace zorvik::look {

// The look the skin describes.
const skin::Look& ProgramLook();

// The skin's bytes: ProgramLook, as the compiler encoded it.
std::span<const std::uint8_t> SkinData();

}  // namespace zorvik::look
