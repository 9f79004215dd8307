/*
 * Draws a list of placed geometries off screen and returns the frame as a premultiplied QImage.
 * Each frame takes two passes: a depth map seen from the key light, then a multisampled colour
 * pass that is given that map, resolved into a plain framebuffer and read back. The context, both
 * shader programs, the shadow map and the uploaded meshes are shared by all frames, so only new
 * geometry costs an upload. Initialisation has to succeed before anything is drawn, and GL work,
 * deletions included, has to happen while a scope object holds the context current.
 */
#include "canvas/card/device3d/GlDeviceRenderer.h"

#include "canvas/card/device3d/DeviceShading.h"
#include "platform/DebugLog.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLDebugLogger>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLShaderProgram>
#include <QOpenGLVersionFunctionsFactory>
#include <QSurfaceFormat>
#include <cmath>
#include <map>

namespace pictavo::device3d {

namespace {

// Checked on each request for the shared renderer, so a test can switch it on and off without
// disturbing an instance that already exists.
bool unavailableForTesting = false;

// Restores whatever context was current on the thread (a terminal view's, say) afterwards.
class ContextScope {
public:
    // The previous context has to be read before makeCurrent replaces it. previousSurface_ is
    // computed from previous_, which relies on the two members being declared in that order.
    ContextScope(QOpenGLContext &ctx, QOffscreenSurface &surface)
        : previous_(QOpenGLContext::currentContext()),
          previousSurface_(previous_ ? previous_->surface() : nullptr) {
        ok_ = ctx.makeCurrent(&surface);
    }
    ~ContextScope() {
        // With nothing current before, the scope leaves nothing current after, rather than leaving
        // the renderer's context bound to the thread.
        if (previous_ && previousSurface_)
            previous_->makeCurrent(previousSurface_);
        else if (QOpenGLContext *c = QOpenGLContext::currentContext())
            c->doneCurrent();
    }
    bool ok() const { return ok_; }

private:
    QOpenGLContext *previous_;
    QSurface *previousSurface_;
    bool ok_ = false;
};

} // namespace

// One geometry's buffers on the GPU, kept while the geometry lives.
struct DeviceGpuMesh {
    // Weak, so the cache does not keep a geometry alive; expiry is the signal that the buffers can
    // be deleted.
    std::weak_ptr<const Geometry> source;
    GLuint vao = 0, vbo = 0;
    // Parallel to the geometry's elements: entry e here holds the indices of elements[e] there,
    // and both draw loops rely on the shared index.
    std::vector<std::pair<GLuint, GLsizei>> elements; // buffer, index count
};

struct GlDeviceRenderer::Impl {
    QOffscreenSurface surface;
    QOpenGLContext context;
    QOpenGLFunctions_3_3_Core *gl = nullptr;
    std::unique_ptr<QOpenGLDebugLogger> logger;
    // Counts only messages of the error and undefined-behaviour types; it stays 0 when the debug
    // logger could not be initialised.
    int errors = 0;
    QOpenGLShaderProgram shade, depth;
    // Keyed by address without owning it. std::map keeps references to its entries valid when
    // others are inserted, so upload can hand one out.
    std::map<const Geometry *, DeviceGpuMesh> meshes;
    GLuint shadowFbo = 0, shadowTex = 0;

    // Builds everything that outlives a frame. Any false return means the renderer must not be
    // used, since gl, the programs or the shadow framebuffer may not be ready.
    bool init() {
        QSurfaceFormat format;
        format.setRenderableType(QSurfaceFormat::OpenGL);
        format.setVersion(3, 3);
        format.setProfile(QSurfaceFormat::CoreProfile);
        format.setOption(QSurfaceFormat::DebugContext);
        surface.setFormat(format);
        surface.create();
        context.setFormat(format);
        if (!surface.isValid() || !context.create())
            return false;
        // The driver may grant another version than the one asked for, so the result is checked:
        // 4.6 gives 46 and passes, 3.2 gives 32 and is refused.
        const QSurfaceFormat granted = context.format();
        if (granted.majorVersion() * 10 + granted.minorVersion() < 33)
            return false;
        // From here on the calls need a current context: function lookup, logger, shaders and
        // textures alike. The scope also covers the early returns below.
        ContextScope scope(context, surface);
        if (!scope.ok())
            return false;
        gl = QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_3_3_Core>(&context);
        if (!gl || !gl->initializeOpenGLFunctions())
            return false;
        logger = std::make_unique<QOpenGLDebugLogger>();
        // Logging is optional: without the debug extension, initialisation goes on and errors go
        // uncounted.
        if (logger->initialize()) {
            QObject::connect(logger.get(), &QOpenGLDebugLogger::messageLogged,
                             [this](const QOpenGLDebugMessage &m) {
                                 if (m.type() != QOpenGLDebugMessage::ErrorType &&
                                     m.type() != QOpenGLDebugMessage::UndefinedBehaviorType)
                                     return;
                                 ++errors;
                                 DebugLog::log("render: GL error " + m.message().toStdString());
                             });
            // Synchronous logging delivers a message inside the GL call that caused it, so a
            // breakpoint in the handler shows the guilty call on the stack.
            logger->startLogging(QOpenGLDebugLogger::SynchronousLogging);
        }
        // The chain stops at the first failure, so the log printed below covers just the steps
        // that were reached.
        if (!shade.addShaderFromSourceCode(QOpenGLShader::Vertex, Shading::vertexShader) ||
            !shade.addShaderFromSourceCode(QOpenGLShader::Fragment, Shading::fragmentShader) ||
            !shade.link() ||
            !depth.addShaderFromSourceCode(QOpenGLShader::Vertex, Shading::depthVertexShader) ||
            !depth.addShaderFromSourceCode(QOpenGLShader::Fragment, Shading::depthFragmentShader) ||
            !depth.link()) {
            DebugLog::log("render: shader build failed " + shade.log().toStdString() +
                          depth.log().toStdString());
            return false;
        }
        gl->glGenTextures(1, &shadowTex);
        gl->glBindTexture(GL_TEXTURE_2D, shadowTex);
        // Storage only, with no initial data; each frame clears the map and fills it again.
        gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, Shading::shadowMapSize,
                         Shading::shadowMapSize, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
        // Nearest filtering returns stored depths unblended; an average of two depths would
        // describe a surface that is not there.
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        gl->glGenFramebuffers(1, &shadowFbo);
        gl->glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
        gl->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex,
                                   0);
        // The framebuffer has a depth attachment and no colour. In OpenGL 3.3 it counts as
        // incomplete while a draw or read buffer names a missing colour attachment, so both are
        // turned off before the status check.
        gl->glDrawBuffer(GL_NONE);
        gl->glReadBuffer(GL_NONE);
        const bool complete =
            gl->glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        gl->glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return complete;
    }

    // Returns the cached buffers of a geometry, creating them on first use. Needs the context
    // current and a non-null geometry. Contents are not compared, so a geometry changed in place
    // after its first upload would keep its old buffers.
    DeviceGpuMesh &upload(const std::shared_ptr<const Geometry> &g) {
        auto it = meshes.find(g.get());
        if (it != meshes.end() && !it->second.source.expired())
            return it->second;
        // An expired entry under the same address belongs to a dead geometry whose memory was
        // reused. Its buffers go first, or the new geometry would be drawn with the old shape.
        if (it != meshes.end())
            release(it->second), meshes.erase(it);
        DeviceGpuMesh m;
        m.source = g;
        std::vector<float> data;
        data.reserve(g->positions.size() * 8);
        // Interleaves 8 floats per vertex: position, normal, texture coordinate. Short normal or
        // uv arrays are padded with defaults, so each vertex has the full stride; render tells the
        // shader when the normals are incomplete.
        for (std::size_t i = 0; i < g->positions.size(); ++i) {
            const QVector3D p = g->positions[i];
            const QVector3D n = i < g->normals.size() ? g->normals[i] : QVector3D(0, 0, 1);
            const QVector2D t = i < g->uvs.size() ? g->uvs[i] : QVector2D(0, 0);
            data.insert(data.end(), {p.x(), p.y(), p.z(), n.x(), n.y(), n.z(), t.x(), t.y()});
        }
        gl->glGenVertexArrays(1, &m.vao);
        // The vertex array has to be bound before the attribute setup, because it records the
        // pointers and the buffer they refer to.
        gl->glBindVertexArray(m.vao);
        gl->glGenBuffers(1, &m.vbo);
        gl->glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
        gl->glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.size() * sizeof(float)), data.data(),
                         GL_STATIC_DRAW);
        for (GLuint a = 0; a < 3; ++a)
            gl->glEnableVertexAttribArray(a);
        // The stride of 32 bytes is 8 floats of 4 bytes; normals start after 3 floats at byte 12,
        // texture coordinates after 6 at byte 24. A change to the interleaving above has to be
        // matched here and in the shaders' attribute locations.
        gl->glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 32, nullptr);
        gl->glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void *>(12));
        gl->glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void *>(24));
        for (const Element &e : g->elements) {
            GLuint ebo = 0;
            gl->glGenBuffers(1, &ebo);
            gl->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo);
            // Indices are taken as 4 bytes each, which matches GL_UNSIGNED_INT in the draw calls.
            gl->glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(e.indices.size() * 4),
                             e.indices.data(), GL_STATIC_DRAW);
            m.elements.emplace_back(ebo, GLsizei(e.indices.size()));
        }
        gl->glBindVertexArray(0);
        return meshes.emplace(g.get(), std::move(m)).first->second;
    }

    // Deletes the GL objects but leaves the map entry, which the caller has to erase. Needs the
    // context current.
    void release(DeviceGpuMesh &m) {
        for (auto &[ebo, count] : m.elements)
            gl->glDeleteBuffers(1, &ebo);
        gl->glDeleteBuffers(1, &m.vbo);
        gl->glDeleteVertexArrays(1, &m.vao);
    }

    // Dead geometries keep their GPU memory until the next frame calls this. erase returns the
    // following iterator, so the loop advances by itself only when nothing was removed.
    void pruneMeshes() {
        for (auto it = meshes.begin(); it != meshes.end();)
            if (it->second.source.expired()) {
                release(it->second);
                it = meshes.erase(it);
            } else {
                ++it;
            }
    }

    // The index buffer binding is part of the vertex array's state, and upload leaves the last
    // element's buffer there. Each element therefore binds its own after the vertex array, or all
    // would draw with the last one's indices.
    void bindElementBuffer(const DeviceGpuMesh &m, std::size_t e) {
        gl->glBindVertexArray(m.vao);
        gl->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.elements[e].first);
    }
};

GlDeviceRenderer::GlDeviceRenderer() : d(std::make_unique<Impl>()) {}

GlDeviceRenderer::~GlDeviceRenderer() = default;

void GlDeviceRenderer::setUnavailableForTesting(bool unavailable) {
    unavailableForTesting = unavailable;
}

// Returns the same pointer on each call; the renderer stays owned here and callers must not delete
// it. The test flag is looked at before the static, so setting it neither triggers nor changes the
// one-time decision.
GlDeviceRenderer *GlDeviceRenderer::shared() {
    if (unavailableForTesting)
        return nullptr;
    // Made once, on first use; a machine that cannot give a context never gets one.
    static GlDeviceRenderer *instance = [] {
        auto *r = new GlDeviceRenderer();
        // A failed attempt is stored as nullptr and not repeated. On success the object is kept
        // for the rest of the process.
        if (!r->d->init()) {
            delete r;
            return static_cast<GlDeviceRenderer *>(nullptr);
        }
        return r;
    }();
    return instance;
}

int GlDeviceRenderer::glErrors() const {
    return d->errors;
}

// Returns no image when the context cannot be made current, the size is out of range, a
// framebuffer is invalid or the readback is null. An empty item list is fine and yields just the
// background.
std::optional<QImage> GlDeviceRenderer::render(const FrameSetup &s,
                                               const std::vector<DrawItem> &items) {
    ContextScope scope(d->context, d->surface);
    if (!scope.ok())
        return std::nullopt;
    auto &gl = *d->gl;
    GLint maxSize = 0;
    // The multisampled target is backed by renderbuffers, so their size limit bounds the frame. It
    // can be asked for only once the context is current.
    gl.glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
    if (s.size.width() < 1 || s.size.height() < 1 || s.size.width() > maxSize ||
        s.size.height() > maxSize)
        return std::nullopt;
    d->pruneMeshes();

    // The key light's depth map: an orthographic view along the light over the posed model.
    const float R = std::max(s.sceneRadius, 0.001f);
    QMatrix4x4 lightView;
    // lookAt needs an up vector that is not parallel to the view direction. For a light almost
    // straight above or below, y would be, so z takes its place.
    const QVector3D up =
        std::abs(s.key.towardsLight.y()) > 0.99f ? QVector3D(0, 0, 1) : QVector3D(0, 1, 0);
    lightView.lookAt(s.key.towardsLight * (2 * R), QVector3D(0, 0, 0), up);
    QMatrix4x4 lightProj;
    // The eye sits 2R from the origin, so a model within R lies between R and 3R away, inside the
    // near and far planes. With R = 5 that is 5 to 15 in a range of 0.05 to 20.
    lightProj.ortho(-R, R, -R, R, 0.01f * R, 4 * R);
    const QMatrix4x4 lightViewProj = lightProj * lightView;

    gl.glEnable(GL_DEPTH_TEST);
    gl.glDepthFunc(GL_LEQUAL);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, d->shadowFbo);
    gl.glViewport(0, 0, Shading::shadowMapSize, Shading::shadowMapSize);
    gl.glClear(GL_DEPTH_BUFFER_BIT);
    // Culling is off here, so a surface casts a shadow whichever way it faces.
    gl.glDisable(GL_CULL_FACE);
    d->depth.bind();
    d->depth.setUniformValue("uLightViewProj", lightViewProj);
    for (const DrawItem &item : items) {
        if (!item.geometry || item.geometry->positions.empty())
            continue;
        const DeviceGpuMesh &m = d->upload(item.geometry);
        d->depth.setUniformValue("uModel", item.model);
        for (std::size_t e = 0; e < m.elements.size(); ++e) {
            const auto &mats = item.geometry->materials;
            const std::size_t mi = item.geometry->elements[e].material;
            if (mi < mats.size() && mats[mi]->lighting == LightingModel::constant)
                continue; // a display or a blackened part casts no light shadow of its own
            d->bindElementBuffer(m, e);
            gl.glDrawElements(GL_TRIANGLES, m.elements[e].second, GL_UNSIGNED_INT, nullptr);
        }
    }

    QOpenGLFramebufferObjectFormat msFormat;
    // Four samples smooth the edges, but a multisampled target cannot be read back directly, hence
    // the second, plain one of the same size. Both are declared after the scope, so they are
    // destroyed while the context is still current.
    msFormat.setSamples(4);
    msFormat.setAttachment(QOpenGLFramebufferObject::Depth);
    msFormat.setInternalTextureFormat(GL_RGBA8);
    QOpenGLFramebufferObject ms(s.size, msFormat);
    QOpenGLFramebufferObjectFormat plainFormat;
    plainFormat.setInternalTextureFormat(GL_RGBA8);
    QOpenGLFramebufferObject plain(s.size, plainFormat);
    if (!ms.isValid() || !plain.isValid())
        return std::nullopt;
    ms.bind();
    gl.glViewport(0, 0, s.size.width(), s.size.height());
    const QColor bg = s.background.toRgb();
    // The clear colour is premultiplied to match the blend function below: red at half opacity
    // clears to (0.5, 0, 0, 0.5).
    gl.glClearColor(float(bg.redF() * bg.alphaF()), float(bg.greenF() * bg.alphaF()),
                    float(bg.blueF() * bg.alphaF()), float(bg.alphaF()));
    gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gl.glEnable(GL_BLEND);
    // Expects the shader's colour already multiplied by its alpha; straight alpha would come out
    // too bright at see-through parts.
    gl.glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl.glFrontFace(GL_CCW);

    auto &sh = d->shade;
    sh.bind();
    sh.setUniformValue("uViewProj", s.projection * s.view);
    sh.setUniformValue("uLightViewProj", lightViewProj);
    sh.setUniformValue("uCamera", s.cameraPosition);
    sh.setUniformValue("uAmbient", float(s.ambient));
    sh.setUniformValue("uKeyDir", s.key.towardsLight.normalized());
    sh.setUniformValue("uKey", float(s.key.radiance));
    sh.setUniformValue("uFillDir", s.fill.towardsLight.normalized());
    sh.setUniformValue("uFill", float(s.fill.radiance));
    sh.setUniformValue("uEnv", float(s.environment));
    sh.setUniformValue("uShadowOpacity", float(Shading::shadowOpacity));
    sh.setUniformValue("uShadowTexel", float(1.0 / Shading::shadowMapSize));
    // Sampler uniforms hold texture unit numbers: unit 0 for the material's image, unit 1 for the
    // shadow map, which stays bound through the whole pass.
    sh.setUniformValue("uTexture", 0);
    sh.setUniformValue("uShadowMap", 1);
    gl.glActiveTexture(GL_TEXTURE1);
    gl.glBindTexture(GL_TEXTURE_2D, d->shadowTex);

    // Items are drawn in list order without sorting by depth, so the order matters where
    // see-through surfaces overlap.
    for (const DrawItem &item : items) {
        const auto &g = item.geometry;
        if (!g || g->positions.empty())
            continue;
        const DeviceGpuMesh &m = d->upload(g);
        sh.setUniformValue("uModel", item.model);
        // The inverse transpose keeps normals perpendicular to their surface when the model matrix
        // scales unevenly.
        sh.setUniformValue("uNormalMat", item.model.normalMatrix());
        sh.setUniformValue("uHasNormals", g->normals.size() == g->positions.size());
        for (std::size_t e = 0; e < m.elements.size(); ++e) {
            const std::size_t mi = g->elements[e].material;
            static const Material fallback;
            const Material &mat =
                mi < g->materials.size() && g->materials[mi] ? *g->materials[mi] : fallback;
            switch (mat.culling) {
            case FaceCulling::none:
                gl.glDisable(GL_CULL_FACE);
                break;
            case FaceCulling::back:
                gl.glEnable(GL_CULL_FACE);
                gl.glCullFace(GL_BACK);
                break;
            case FaceCulling::front:
                gl.glEnable(GL_CULL_FACE);
                gl.glCullFace(GL_FRONT);
                break;
            }
            const QColor c = mat.diffuse.toRgb();
            sh.setUniformValue("uDiffuse", QVector4D(float(c.redF()), float(c.greenF()),
                                                     float(c.blueF()), float(c.alphaF())));
            sh.setUniformValue("uConstant", mat.lighting == LightingModel::constant);
            sh.setUniformValue("uRoughness", float(mat.roughness));
            sh.setUniformValue("uMetalness", float(mat.metalness));
            GLuint tex = 0;
            // A texture is used only when each position has its own coordinate; the padded zeros
            // from upload would smear one texel over the surface.
            const bool textured =
                mat.texture && !mat.texture->isNull() && g->uvs.size() == g->positions.size();
            if (textured) {
                const QImage t = mat.texture->convertToFormat(QImage::Format_RGBA8888);
                gl.glActiveTexture(GL_TEXTURE0);
                gl.glGenTextures(1, &tex);
                gl.glBindTexture(GL_TEXTURE_2D, tex);
                gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
                // Row length is counted in pixels, 4 bytes each here, so padded scanlines are read
                // correctly. It is reset after the upload because it is context state and would
                // skew later ones.
                gl.glPixelStorei(GL_UNPACK_ROW_LENGTH, t.bytesPerLine() / 4);
                gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width(), t.height(), 0, GL_RGBA,
                                GL_UNSIGNED_BYTE, t.constBits());
                gl.glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
                gl.glGenerateMipmap(GL_TEXTURE_2D);
                gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
                gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
                const GLint wrap = mat.clampTexture ? GL_CLAMP_TO_EDGE : GL_REPEAT;
                gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
                gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
            }
            sh.setUniformValue("uHasTexture", textured);
            d->bindElementBuffer(m, e);
            gl.glDrawElements(GL_TRIANGLES, m.elements[e].second, GL_UNSIGNED_INT, nullptr);
            // The texture lives for this one draw, so a textured element pays for conversion,
            // upload and mipmaps in each frame.
            if (tex)
                gl.glDeleteTextures(1, &tex);
        }
    }
    gl.glBindVertexArray(0);
    gl.glDisable(GL_CULL_FACE);
    gl.glDisable(GL_BLEND);
    ms.release();
    // Resolves the four samples into one pixel. A multisample resolve needs source and target
    // rectangles of equal size, which the shared s.size ensures.
    QOpenGLFramebufferObject::blitFramebuffer(&plain, &ms, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // OpenGL stores the bottom row first; the true flips the image into QImage's top-down order.
    QImage out = plain.toImage(true);
    gl.glFinish();
    if (out.isNull())
        return std::nullopt;
    return out.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace pictavo::device3d
