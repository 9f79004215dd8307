#pragma once

// The shading of the device mock-ups, in one place.
//
// Lights: intensities are given as a studio would (ambient 120, key 820, fill 230, each times
// the light factor); a light of intensity I shines with radiance I / 1000.
// Lit materials: colour = albedo * (ambient + sum over key and fill of radiance * N.L * (1 - m))
//   + GGX specular of each directional light (Trowbridge-Reitz D, Smith-Schlick G, Schlick F,
//     F0 = mix(0.04, albedo, m)) * radiance * N.L
//   + the studio environment: albedo * (1 - m) * env(N) * E / pi + env(R) * F * (1 - roughness),
//   where m is the metalness, E the environment intensity (1.3 times the light factor) and
//   env(d) the vertical studio gradient (white 0.4 at the bottom, 0.8 at the horizon, 1.0 at
//   the top) seen in direction d; clamped to 0...1 per channel.
// Constant materials: the albedo as it is.
// Key-light shadow: a depth map from the key light; 16 taps on a disc of radius 3 texels; a
//   point the map hides from the key light takes its key term times (1 - 0.32 * share hidden).
// Roughness is clamped to 0.05 ... 1 before use.

namespace pictavo::device3d::Shading {

constexpr double radiancePerIntensity = 1.0 / 1000;
constexpr double ambientIntensity = 120;
constexpr double keyIntensity = 820;
constexpr double fillIntensity = 230;
constexpr double environmentIntensity = 1.3;
constexpr int shadowTaps = 16;
constexpr double shadowRadiusTexels = 3;
constexpr double shadowOpacity = 0.32;
constexpr int shadowMapSize = 2048;

inline constexpr const char *vertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform mat3 uNormalMat;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vLight;
void main() {
    vec4 w = uModel * vec4(aPos, 1.0);
    vWorld = w.xyz;
    vNormal = uNormalMat * aNormal;
    vUv = aUv;
    vLight = uLightViewProj * w;
    gl_Position = uViewProj * w;
}
)";

inline constexpr const char *fragmentShader = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vLight;
out vec4 fragColor;
uniform vec4 uDiffuse;
uniform bool uHasTexture;
uniform sampler2D uTexture;
uniform bool uConstant;
uniform bool uHasNormals;
uniform float uRoughness;
uniform float uMetalness;
uniform vec3 uCamera;
uniform float uAmbient;
uniform vec3 uKeyDir;
uniform float uKey;
uniform vec3 uFillDir;
uniform float uFill;
uniform float uEnv;
uniform sampler2D uShadowMap;
uniform float uShadowTexel;
uniform float uShadowOpacity;

const float PI = 3.14159265;
const vec2 taps[16] = vec2[](
    vec2(-0.94201624, -0.39906216), vec2(0.94558609, -0.76890725),
    vec2(-0.09418410, -0.92938870), vec2(0.34495938, 0.29387760),
    vec2(-0.91588581, 0.45771432), vec2(-0.81544232, -0.87912464),
    vec2(-0.38277543, 0.27676845), vec2(0.97484398, 0.75648379),
    vec2(0.44323325, -0.97511554), vec2(0.53742981, -0.47373420),
    vec2(-0.26496911, -0.41893023), vec2(0.79197514, 0.19090188),
    vec2(-0.24188840, 0.99706507), vec2(-0.81409955, 0.91437590),
    vec2(0.19984126, 0.78641367), vec2(0.14383161, -0.14100790));

float envAt(vec3 d) {
    float t = 0.5 + asin(clamp(d.y, -1.0, 1.0)) / PI;
    return t < 0.5 ? mix(0.4, 0.8, t * 2.0) : mix(0.8, 1.0, (t - 0.5) * 2.0);
}

float hiddenShare() {
    vec3 p = vLight.xyz / vLight.w * 0.5 + 0.5;
    if (p.x < 0.0 || p.x > 1.0 || p.y < 0.0 || p.y > 1.0 || p.z > 1.0)
        return 0.0;
    float hidden = 0.0;
    for (int i = 0; i < 16; ++i) {
        float d = texture(uShadowMap, p.xy + taps[i] * 3.0 * uShadowTexel).r;
        hidden += p.z - 0.002 > d ? 1.0 : 0.0;
    }
    return hidden / 16.0;
}

vec3 direct(vec3 n, vec3 v, vec3 l, float radiance, vec3 albedo, float r, float m) {
    float nl = max(dot(n, l), 0.0);
    if (nl <= 0.0)
        return vec3(0.0);
    vec3 h = normalize(l + v);
    float nv = max(dot(n, v), 0.001);
    float nh = max(dot(n, h), 0.0);
    float a = r * r;
    float a2 = a * a;
    float dd = nh * nh * (a2 - 1.0) + 1.0;
    float D = a2 / (PI * dd * dd);
    float k = (r + 1.0) * (r + 1.0) / 8.0;
    float G = (nv / (nv * (1.0 - k) + k)) * (nl / (nl * (1.0 - k) + k));
    vec3 F0 = mix(vec3(0.04), albedo, m);
    vec3 F = F0 + (1.0 - F0) * pow(1.0 - max(dot(h, v), 0.0), 5.0);
    vec3 spec = D * G * F / (4.0 * nv * nl + 0.0001);
    return (albedo * (1.0 - m) + spec) * radiance * nl;
}

void main() {
    vec4 base = uHasTexture ? texture(uTexture, vUv) : uDiffuse;
    if (uConstant) {
        fragColor = vec4(base.rgb * base.a, base.a);
        return;
    }
    vec3 n = uHasNormals ? normalize(vNormal) : normalize(cross(dFdx(vWorld), dFdy(vWorld)));
    vec3 v = normalize(uCamera - vWorld);
    if (!gl_FrontFacing)
        n = -n;
    float r = clamp(uRoughness, 0.05, 1.0);
    float m = clamp(uMetalness, 0.0, 1.0);
    vec3 albedo = base.rgb;
    vec3 c = albedo * uAmbient;
    c += direct(n, v, uKeyDir, uKey, albedo, r, m) * (1.0 - uShadowOpacity * hiddenShare());
    c += direct(n, v, uFillDir, uFill, albedo, r, m);
    vec3 F0 = mix(vec3(0.04), albedo, m);
    vec3 Fe = F0 + (1.0 - F0) * pow(1.0 - max(dot(n, v), 0.0), 5.0);
    c += albedo * (1.0 - m) * envAt(n) * uEnv / PI;
    c += envAt(reflect(-v, n)) * uEnv * Fe * (1.0 - r);
    c = clamp(c, 0.0, 1.0);
    fragColor = vec4(c * base.a, base.a);
}
)";

inline constexpr const char *depthVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPos;
uniform mat4 uModel;
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * uModel * vec4(aPos, 1.0); }
)";

inline constexpr const char *depthFragmentShader = R"(#version 330 core
void main() {}
)";

} // namespace pictavo::device3d::Shading
