#version 330 core
// Straight colour; the pipeline's blending weighs it by its alpha.
in vec4 tint;
out vec4 fragment;
void main() {
    fragment = tint;
}
