/*
 * Builds the README as one string, English first and then Japanese, with the project name as its
 * one variable part. The file list is fixed and does not depend on what the package holds, so
 * captions.srt is described even when there were no captions.
 */
#include "video/fcpxml/ResolveExport.h"

namespace pictavo {

// The README is written in English and Japanese whatever the interface language: the package
// may be opened on another machine by someone else.
QString ResolveExport::readme(const QString &name) {
    // Seventeen columns is the width of "background.png : ", to which the other fixed file names
    // are padded, so continuation lines start under the descriptions.
    const QString indent(17, u' ');
    const QString importLine = indent + QStringLiteral("Resolve: File > Import > Timeline… / "
                                                       "Final Cut Pro: File > Import > XML…\n");
    QString t;
    t += QStringLiteral("Pictavo → FCPXML package (Final Cut Pro / DaVinci Resolve)\n");
    t += QString(60, u'=') + u'\n';
    // writeDocument names the timeline file from the same project name, so the two have to change
    // together.
    t += name + QStringLiteral(".fcpxml : timeline (cuts, transforms, audio, titles, decoration "
                               "placement/timing).\n");
    t += importLine;
    t += QStringLiteral("captions.srt   : subtitles (text + timing). Resolve: File > Import > "
                        "Subtitle…\n");
    t += QStringLiteral("background.png : canvas background — placed on the bottom track by the "
                        "fcpxml.\n");
    // XX stands for the number given in plan. One sequence runs across the .png and .mov files, so
    // either kind can show gaps.
    t += QStringLiteral("deco_XX.png    : static decorations as full-frame transparent stills (no "
                        "rendering) —\n");
    t += indent + QStringLiteral("the fcpxml places them at the right time/track.\n");
    t += QStringLiteral("deco_XX.mov    : animated decorations only, as short ProRes 4444 alpha "
                        "clips\n");
    t += indent + QStringLiteral("covering just their visible span.\n");
    t += QStringLiteral("Media is referenced at its original absolute paths; relink if files "
                        "move.\n");
    t += QStringLiteral("Caption/title styling and animations are simplified — restyle in the "
                        "target app as needed.\n");
    t += u'\n';
    t +=
        name + QStringLiteral(
                   ".fcpxml : タイムライン (カット/変形/音声/テロップ/装飾の配置とタイミング)。\n");
    // Already contains its indent and line break, and serves both languages unchanged.
    t += importLine;
    t += QStringLiteral("captions.srt   : 字幕 (テキスト+タイミング)。Resolve: File > Import > "
                        "Subtitle…\n");
    t += QStringLiteral("background.png : キャンバス背景 (fcpxml が最下トラックに配置)。\n");
    t += QStringLiteral("deco_XX.png    : 静的な装飾の全面透明スチル (レンダリング無し。配置は "
                        "fcpxml が担当)。\n");
    t += QStringLiteral("deco_XX.mov    : 動く装飾のみ、表示区間だけの短いアルファ付き ProRes "
                        "クリップ。\n");
    t += QStringLiteral("メディアは元の絶対パス参照です。移動した場合はリリンクしてください。\n");
    t += QStringLiteral(
        "テロップの装飾・アニメは簡略化されるので、必要に応じて読み込み先で再スタイルして"
        "ください。");
    return t;
}

} // namespace pictavo
