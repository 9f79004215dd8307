#pragma once

namespace pictavo {

// The clip grade in GLSL 3.30 core, step for step as ClipColorGrade does it on the CPU: the
// tone curve read from its 64³ cube with trilinear filtering, then saturation (luma mix),
// brightness and contrast about mid grey, clamped, then the temperature gains, clamped. Works
// on straight colour and premultiplies again, times the layer opacity. A frame given as YCbCr
// planes is first turned into 8-bit RGB with its own matrix and range.
namespace GPUGradeShader {
const char *vertexSource();
const char *fragmentSource();
} // namespace GPUGradeShader

} // namespace pictavo
