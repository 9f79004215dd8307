/*
 * Supplies the two GLSL sources that the movie surface links into one program. The vertex stage
 * makes a quad and its uv, and the fragment stage fetches a pixel there, grades it and writes
 * premultiplied colour.
 */
#include "video/gpu/GPUGradeShader.h"

namespace pictavo::GPUGradeShader {

// Drawn as a strip of four vertices: indices 0 to 3 give the corners (0,0), (1,0), (0,1) and
// (1,1). Index 2 lands at clip position (-1, 1), the top left, with uv (0, 0).
const char *vertexSource() {
    // A quad over the whole viewport from the vertex index alone; the frame's first row is at
    // the top.
    return R"(#version 330 core
out vec2 uv;
void main() {
    vec2 corner = vec2(float(gl_VertexID & 1), float((gl_VertexID >> 1) & 1));
    uv = vec2(corner.x, 1.0 - corner.y);
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";
}

const char *fragmentSource() {
    // Fully transparent pixels leave early, since the next step divides by alpha. In the cube
    // lookup 0 reads at 0.5/64 and 1 at 63.5/64. Contrast 2 takes a channel of 0.6 to (0.6 - 0.5)
    // * 2 + 0.5 = 0.7. The order of the steps matters, as each clamp and rounding feeds the next.
    return R"(#version 330 core
in vec2 uv;
out vec4 color;
uniform sampler2D frame;
uniform sampler3D cube;
uniform bool hasCube;
uniform float brightness;
uniform float contrast;
uniform float saturation;
uniform vec3 gains;
uniform float opacity;
// What `frame` holds: 0 premultiplied BGRA; 1 luma, with Cb in chromaB and Cr in chromaR; 2 luma,
// with CbCr pairs in chromaB.
uniform int source;
uniform sampler2D chromaB;
uniform sampler2D chromaR;
// Samples less yuvOffset, times yuvToRgb: the frame's matrix with its range folded in.
uniform mat3 yuvToRgb;
uniform vec3 yuvOffset;
// The reference grade keeps 8-bit colour between its steps; rounding here too keeps the two
// within a step of each other when later steps amplify the difference.
vec3 eightBit(vec3 v) { return floor(v * 255.0 + 0.5) / 255.0; }
vec4 sourcePixel() {
    if (source == 0)
        return texture(frame, uv);
    vec2 chroma = source == 1 ? vec2(texture(chromaB, uv).r, texture(chromaR, uv).r)
                              : texture(chromaB, uv).rg;
    vec3 yuv = vec3(texture(frame, uv).r, chroma);
    // Opaque, and 8-bit as the processor's conversion hands its frames on.
    return vec4(eightBit(clamp(yuvToRgb * (yuv - yuvOffset), 0.0, 1.0)), 1.0);
}
void main() {
    vec4 p = sourcePixel();
    if (p.a <= 0.0) {
        color = vec4(0.0);
        return;
    }
    vec3 c = p.rgb / p.a;
    if (hasCube) {
        // Texel centres: 0 maps to the first entry, 1 to the last.
        const float n = 64.0;
        c = eightBit(texture(cube, (clamp(c, 0.0, 1.0) * (n - 1.0) + 0.5) / n).rgb);
    }
    float luma = dot(c, vec3(0.2126, 0.7152, 0.0722));
    c = vec3(luma) + saturation * (c - vec3(luma));
    c = c + brightness;
    c = (c - 0.5) * contrast + 0.5;
    c = eightBit(clamp(c, 0.0, 1.0));
    c = clamp(c * gains, 0.0, 1.0);
    float a = p.a * opacity;
    color = vec4(c * a, a);
}
)";
}

} // namespace pictavo::GPUGradeShader
