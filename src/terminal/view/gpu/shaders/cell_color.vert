#version 330 core
// One ColorCell per instance, expanded into the six corners of its quad.
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 size;
layout(location = 4) in vec4 color;
uniform vec2 viewport;
out vec4 tint;
const vec2 corners[6] = vec2[6](vec2(0, 0), vec2(1, 0), vec2(0, 1), vec2(1, 0), vec2(1, 1), vec2(0, 1));
void main() {
    tint = color;
    gl_Position = vec4((position + size * corners[gl_VertexID]) / viewport * 2.0 - 1.0, 0.0, 1.0);
}
