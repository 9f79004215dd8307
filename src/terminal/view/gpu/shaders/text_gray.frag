#version 330 core
// Coverage from the grayscale atlas tints the record colour; premultiplied out.
in vec2 uv;
in vec4 tint;
uniform sampler2D atlas;
out vec4 fragment;
void main() {
    float coverage = texture(atlas, uv).r * tint.a;
    fragment = vec4(tint.rgb * coverage, coverage);
}
