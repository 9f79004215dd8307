#version 330 core
// Premultiplied colour glyphs and images keep their own colours (their tint is white).
in vec2 uv;
in vec4 tint;
uniform sampler2D atlas;
out vec4 fragment;
void main() {
    fragment = texture(atlas, uv) * tint;
}
