#include "foundation/localization/EditorStringsData.h"

// Keys are the exact Japanese source texts, compared as whole strings: leading blanks and
// punctuation belong to the key. Every translation keeps its key's placeholders in order.
// More rows join as the windows that show them are built.

namespace pictavo::EditorStringsData {

namespace {

constexpr const char *kKeys[] = {
    "トラック",
    "保存しました",
    "%d 文字をコピーしました",
    " (リンク %d 件を検出)",
    "ダウンロード中… %d%%",
    "◆ %02d:%04.1f · 補間",
    "%@ ×%d",
};
constexpr size_t kRows = sizeof kKeys / sizeof kKeys[0];

struct Language {
    AppLanguage language;
    const char *texts[kRows];
};

constexpr Language kLanguages[] = {
    {AppLanguage::en,
     {"Tracks", "Saved", "Copied %d characters", " (%d links detected)", "Downloading… %d%%",
      "◆ %02d:%04.1f · Interpolated", "%@ ×%d"}},
    {AppLanguage::ko,
     {"트랙", "저장했습니다", "%d자를 복사했습니다", " (링크 %d개 감지됨)", "다운로드 중… %d%%",
      "◆ %02d:%04.1f · 보간", "%@ ×%d"}},
    {AppLanguage::zhHans,
     {"轨道", "已保存", "已拷贝 %d 个字符", " (检测到 %d 个链接)", "正在下载… %d%%",
      "◆ %02d:%04.1f · 插值", "%@ ×%d"}},
    {AppLanguage::zhHant,
     {"軌道", "已儲存", "已拷貝 %d 個字元", " (偵測到 %d 個連結)", "正在下載… %d%%",
      "◆ %02d:%04.1f · 內插", "%@ ×%d"}},
    {AppLanguage::de,
     {"Spuren", "Gespeichert", "%d Zeichen kopiert", " (%d Links erkannt)", "Wird geladen… %d%%",
      "◆ %02d:%04.1f · Interpoliert", "%@ ×%d"}},
    {AppLanguage::fr,
     {"Pistes", "Enregistré", "%d caractères copiés", " (%d liens détectés)",
      "Téléchargement… %d%%", "◆ %02d:%04.1f · Interpolé", "%@ ×%d"}},
    {AppLanguage::es,
     {"Pistas", "Guardado", "%d caracteres copiados", " (%d enlaces detectados)",
      "Descargando… %d%%", "◆ %02d:%04.1f · Interpolado", "%@ ×%d"}},
    {AppLanguage::ptBR,
     {"Faixas", "Salvo", "%d caracteres copiados", " (%d links detectados)", "Baixando… %d%%",
      "◆ %02d:%04.1f · Interpolado", "%@ ×%d"}},
    {AppLanguage::ru,
     {"Дорожки", "Сохранено", "Скопировано символов: %d", " (найдено ссылок: %d)", "Загрузка… %d%%",
      "◆ %02d:%04.1f · Интерполяция", "%@ ×%d"}},
    {AppLanguage::it,
     {"Tracce", "Salvato", "%d caratteri copiati", " (%d link rilevati)", "Download in corso… %d%%",
      "◆ %02d:%04.1f · Interpolato", "%@ ×%d"}},
    {AppLanguage::nl,
     {"Sporen", "Opgeslagen", "%d tekens gekopieerd", " (%d links gevonden)", "Downloaden… %d%%",
      "◆ %02d:%04.1f · Geïnterpoleerd", "%@ ×%d"}},
    {AppLanguage::pl,
     {"Ścieżki", "Zapisano", "Skopiowano znaki: %d", " (wykryte linki: %d)", "Pobieranie… %d%%",
      "◆ %02d:%04.1f · Interpolacja", "%@ ×%d"}},
    {AppLanguage::tr,
     {"Parçalar", "Kaydedildi", "%d karakter kopyalandı", " (%d bağlantı algılandı)",
      "İndiriliyor… %d%%", "◆ %02d:%04.1f · Ara değer", "%@ ×%d"}},
};

template <size_t N> struct Rows { L10nEntry rows[N]; };

constexpr Rows<kRows> rowsOf(const Language &l) {
    Rows<kRows> r{};
    for (size_t i = 0; i < kRows; ++i)
        r.rows[i] = {kKeys[i], l.texts[i]};
    return r;
}

constexpr size_t kLanguageCount = sizeof kLanguages / sizeof kLanguages[0];

struct AllRows {
    Rows<kRows> perLanguage[kLanguageCount];
};

constexpr AllRows makeAll() {
    AllRows a{};
    for (size_t i = 0; i < kLanguageCount; ++i)
        a.perLanguage[i] = rowsOf(kLanguages[i]);
    return a;
}

constexpr AllRows kAll = makeAll();

} // namespace

std::span<const L10nEntry> entries(AppLanguage language) {
    for (size_t i = 0; i < kLanguageCount; ++i)
        if (kLanguages[i].language == language)
            return kAll.perLanguage[i].rows;
    return {};
}

} // namespace pictavo::EditorStringsData
