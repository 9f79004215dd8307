/*
 * Supplies, for a given language, the list of pairs of a Japanese key and its translation for the
 * editor's interface texts. The texts are written once, row by row with all languages side by
 * side, and a compile-time step turns them into one key-to-text table per language. A small column
 * list links each language to its member of a row; the completeness check, the table builder and
 * the lookup go through it, so they agree on which text belongs to which language. Three static
 * assertions guard the rows and the column list during compilation, and at run time the lookup
 * merely finds the language's column and hands out a view of its finished table.
 */
#include "foundation/localization/EditorStringsData.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// Keys are the exact Japanese source texts, compared as whole strings: leading blanks and
// punctuation belong to the key. Every translation keeps its key's placeholders in the key's
// order; where a language would rather reorder them, the sentence is rephrased instead.
//
// One row per key, every language named: a designated initialiser out of order does not compile,
// and a language left out or left empty fails the checks below, so a row can neither shift a
// text into another language nor leave a language showing Japanese.
//
// Product terms follow the id tables (LocalizationData_*.cpp), and so do the quotation marks of
// each language (“%@”, „%@“, « %@ », «%@», ‘%@’, „%@”, 「%@」).

namespace pictavo::EditorStringsData {

namespace {

// One source text with its translations, as pointers to string literals. It is an aggregate, so a
// member that a row does not name becomes a null pointer, which is what isFilled looks for. The
// declaration order is the order the designated initialisers in kRows must follow, so moving a
// member here means moving it in every row. A new language needs three things together: a member
// here, an entry in kColumns and a text in each row.
struct Row {
    // Serves as the Japanese text too: kColumns has no Japanese entry, so no table ever pairs this
    // text with itself. Changing a single character, even a blank or a full stop, makes it a
    // different key. “プリセット” and “プリセット %d”, for instance, are two keys with a row each.
    const char *ja; // the key
    // Two rows may share an English text as long as their keys differ: “カラー” and “色” both read
    // “Color”. The uniqueness check looks at keys alone, so such pairs are accepted.
    const char *en;
    // Some Korean particles depend on whether the word before them ends in a consonant, which is
    // unknown for a name filled in at run time. The texts therefore write both forms after such a
    // placeholder, as in “%@”은(는) and “%@”이(가). Keep that pattern when a new text puts a particle
    // of this kind after %@.
    const char *ko;
    // Simplified Chinese. It can't be derived from the Traditional member by converting
    // characters, because the terms differ as well: here 预设 is a preset and 默认 is the default,
    // while in the Traditional texts 預設 is the default and a preset is 預設組合.
    const char *zhHans;
    // Traditional Chinese, with its own vocabulary: 文件 is a document here, whereas the Simplified
    // texts say 文稿 or 文档 and use 文件夹 for a folder. A text copied over from the Simplified member
    // would pass the checks and still read wrongly.
    const char *zhHant;
    // Where other languages set a sentence apart with a long dash, the German texts use a shorter
    // one between blanks, as in “Angeheftet – immer griffbereit”. Users are addressed informally
    // (“Bitte verwende …”).
    const char *de;
    // French typography puts a blank before a colon and a question mark and inside the quotation
    // marks, so “Division impossible : %@” has one that the English text lacks. It belongs to the
    // text and should not be tidied away. Participles that follow a count carry “(s)”, as in “%d
    // masqué(s)”, since one text serves every number.
    const char *fr;
    // A colon stands here where the Japanese and English texts have a long dash, as in “Fijados:
    // siempre a mano”. Questions need the opening mark too: “¿Eliminar este color?”.
    const char *es;
    // Brazilian Portuguese. Adjectives agree with a noun the label may not show: the solid colour
    // choice is “Sólida”, because “cor” is feminine, while the Spanish text for the same key is
    // “Sólido”. Copying between the two languages therefore needs care even where the words look
    // alike.
    const char *ptBR;
    // A Russian noun changes its form with the number before it, and there is one text for all
    // numbers. Counts are therefore put behind a colon, as in “Элементов: %d” or “Скрыто: %d”,
    // where the noun can stay as it is. A new text with a count should be built the same way.
    const char *ru;
    // Italian follows the Spanish habit of a colon in some sentences (“Colore attuale: trascinalo
    // …”) but keeps the long dash in others (“Fissati — sempre a portata”), so neither can be
    // assumed from the neighbouring languages.
    const char *it;
    // Several Dutch terms are the same as the English ones, such as “Preset”, “Canvas” and
    // “Terminal”. The checks look for absent texts and do not compare languages, so a text equal
    // to the English one compiles whether it was meant or was left over from copying.
    const char *nl;
    // Polish nouns also change with the number, so counts stand behind a colon as in Russian:
    // “Elementy: %d”, “Ukryte: %d”. With two numbers the same form is kept: “Zablokowane: %d/%d”.
    const char *pl;
    // A Turkish noun stays in the singular after a number, so “%d öğe” and “%d karakter
    // kopyalandı” fit every count. Adding a plural ending to match the English text would make
    // them wrong.
    const char *tr;
};

// The single place where the texts are edited; the tables further down are computed from it. Being
// constexpr, it can be read by the static assertions, so a bad row stops the build and is not
// discovered on screen. Adjacent literals join into one string with nothing between them, so a
// text split over two source lines needs its blank written inside one of the pieces. The order of
// the rows carries no meaning for the checks, but it is the order in which entries returns them.
constexpr Row kRows[] = {
    // Canvas: the badge beside a locked annotation that is selected.
    {
        .ja = "🔒 ロック",
        .en = "🔒 Locked",
        .ko = "🔒 잠김",
        .zhHans = "🔒 已锁定",
        .zhHant = "🔒 已鎖定",
        .de = "🔒 Gesperrt",
        .fr = "🔒 Verrouillé",
        .es = "🔒 Bloqueado",
        .ptBR = "🔒 Bloqueado",
        .ru = "🔒 Заблокировано",
        .it = "🔒 Bloccato",
        .nl = "🔒 Vergrendeld",
        .pl = "🔒 Zablokowane",
        .tr = "🔒 Kilitli",
    },
    // Canvas: an image pasted or dropped onto the canvas could not be read.
    {
        .ja = "画像を読み込めませんでした",
        .en = "Couldn’t load the image",
        .ko = "이미지를 불러올 수 없습니다",
        .zhHans = "无法载入图像",
        .zhHant = "無法載入影像",
        .de = "Das Bild konnte nicht geladen werden",
        .fr = "Impossible de charger l’image",
        .es = "No se ha podido cargar la imagen",
        .ptBR = "Não foi possível carregar a imagem",
        .ru = "Не удалось загрузить изображение",
        .it = "Impossibile caricare l’immagine",
        .nl = "Kan de afbeelding niet laden",
        .pl = "Nie można wczytać obrazu",
        .tr = "Görüntü yüklenemedi",
    },
    // Canvas: a dropped document would end up containing itself.
    {
        .ja = "循環参照になるため配置できません",
        .en = "Can’t place — this would create a circular reference",
        .ko = "순환 참조가 생기므로 배치할 수 없습니다",
        .zhHans = "无法放置——这会造成循环引用",
        .zhHant = "無法放置——這會造成循環參照",
        .de = "Platzieren nicht möglich – dies würde einen Zirkelbezug erzeugen",
        .fr = "Placement impossible — cela créerait une référence circulaire",
        .es = "No se puede colocar: crearía una referencia circular",
        .ptBR = "Não é possível posicionar — isso criaria uma referência circular",
        .ru = "Невозможно разместить — возникнет циклическая ссылка",
        .it = "Impossibile posizionare: si creerebbe un riferimento circolare",
        .nl = "Kan niet plaatsen — dit zou een kringverwijzing maken",
        .pl = "Nie można umieścić — powstałoby odwołanie cykliczne",
        .tr = "Yerleştirilemiyor — döngüsel bir başvuru oluşur",
    },
    // %@: the dropped file's name.
    {
        .ja = "「%@」はこの作品自身、またはこの作品を含む作品です。"
              "スマートオブジェクトとして貼り付けると無限ループになるため配置できません。",
        .en = "“%@” is this document itself, or a document that contains it. Pasting it as a "
              "smart object would create an infinite loop, so it can’t be placed.",
        .ko = "“%@”은(는) 이 문서 자체이거나 이 문서를 포함하는 문서입니다. 스마트 오브젝트로 "
              "붙여 넣으면 무한 루프가 생기므로 배치할 수 없습니다.",
        .zhHans = "“%@”是此文稿本身，或包含此文稿的文稿。将其作为智能对象粘贴会造成无限循环，"
                  "因此无法放置。",
        .zhHant = "「%@」是此文件本身，或包含此文件的文件。將其作為智慧型物件貼上會造成無限迴圈，"
                  "因此無法放置。",
        .de = "„%@“ ist dieses Dokument selbst oder ein Dokument, das es enthält. Als "
              "Smartobjekt eingefügt entstünde eine Endlosschleife, daher kann es nicht "
              "platziert werden.",
        .fr = "« %@ » est ce document lui-même, ou un document qui le contient. Le coller comme "
              "objet dynamique créerait une boucle infinie : il ne peut pas être placé.",
        .es = "«%@» es este mismo documento o un documento que lo contiene. Pegarlo como objeto "
              "inteligente crearía un bucle infinito, así que no se puede colocar.",
        .ptBR = "“%@” é este próprio documento ou um documento que o contém. Colá-lo como objeto "
                "inteligente criaria um loop infinito, por isso não pode ser posicionado.",
        .ru = "«%@» — это сам документ или документ, который его содержит. Вставка в виде "
              "смарт-объекта создала бы бесконечный цикл, поэтому разместить его нельзя.",
        .it = "“%@” è questo documento stesso o un documento che lo contiene. Incollarlo come "
              "oggetto avanzato creerebbe un ciclo infinito, quindi non può essere posizionato.",
        .nl = "‘%@’ is dit document zelf, of een document dat het bevat. Plakken als slim object "
              "zou een oneindige lus maken, dus het kan niet worden geplaatst.",
        .pl = "„%@” to ten sam dokument lub dokument, który go zawiera. Wklejenie go jako "
              "obiektu inteligentnego utworzyłoby nieskończoną pętlę, więc nie można go umieścić.",
        .tr = "“%@” bu belgenin kendisi ya da onu içeren bir belge. Akıllı nesne olarak "
              "yapıştırmak sonsuz bir döngü oluşturacağından yerleştirilemez.",
    },
    // %@: why the text cannot be split (an English reason).
    {
        .ja = "分割できません: %@",
        .en = "Can't split: %@",
        .ko = "분할할 수 없습니다: %@",
        .zhHans = "无法拆分：%@",
        .zhHant = "無法分割：%@",
        .de = "Teilen nicht möglich: %@",
        .fr = "Division impossible : %@",
        .es = "No se puede dividir: %@",
        .ptBR = "Não é possível dividir: %@",
        .ru = "Не удаётся разделить: %@",
        .it = "Impossibile dividere: %@",
        .nl = "Kan niet splitsen: %@",
        .pl = "Nie można podzielić: %@",
        .tr = "Bölünemiyor: %@",
    },
    // %@: why the texts cannot be merged (an English reason).
    {
        .ja = "結合できません: %@",
        .en = "Can't merge: %@",
        .ko = "병합할 수 없습니다: %@",
        .zhHans = "无法合并：%@",
        .zhHant = "無法合併：%@",
        .de = "Zusammenführen nicht möglich: %@",
        .fr = "Fusion impossible : %@",
        .es = "No se puede combinar: %@",
        .ptBR = "Não é possível mesclar: %@",
        .ru = "Не удаётся объединить: %@",
        .it = "Impossibile unire: %@",
        .nl = "Kan niet samenvoegen: %@",
        .pl = "Nie można scalić: %@",
        .tr = "Birleştirilemiyor: %@",
    },
    // Video editor: the timeline's track area.
    {
        .ja = "トラック",
        .en = "Tracks",
        .ko = "트랙",
        .zhHans = "轨道",
        .zhHant = "軌道",
        .de = "Spuren",
        .fr = "Pistes",
        .es = "Pistas",
        .ptBR = "Faixas",
        .ru = "Дорожки",
        .it = "Tracce",
        .nl = "Sporen",
        .pl = "Ścieżki",
        .tr = "Parçalar",
    },
    {
        .ja = "保存しました",
        .en = "Saved",
        .ko = "저장했습니다",
        .zhHans = "已保存",
        .zhHant = "已儲存",
        .de = "Gespeichert",
        .fr = "Enregistré",
        .es = "Guardado",
        .ptBR = "Salvo",
        .ru = "Сохранено",
        .it = "Salvato",
        .nl = "Opgeslagen",
        .pl = "Zapisano",
        .tr = "Kaydedildi",
    },
    {
        .ja = "%d 文字をコピーしました",
        .en = "Copied %d characters",
        .ko = "%d자를 복사했습니다",
        .zhHans = "已拷贝 %d 个字符",
        .zhHant = "已拷貝 %d 個字元",
        .de = "%d Zeichen kopiert",
        .fr = "%d caractères copiés",
        .es = "%d caracteres copiados",
        .ptBR = "%d caracteres copiados",
        .ru = "Скопировано символов: %d",
        .it = "%d caratteri copiati",
        .nl = "%d tekens gekopieerd",
        .pl = "Skopiowano znaki: %d",
        .tr = "%d karakter kopyalandı",
    },
    // Appended to the text-recognition toast; the leading blank belongs to the text.
    {
        .ja = " (リンク %d 件を検出)",
        .en = " (%d links detected)",
        .ko = " (링크 %d개 감지됨)",
        .zhHans = " (检测到 %d 个链接)",
        .zhHant = " (偵測到 %d 個連結)",
        .de = " (%d Links erkannt)",
        .fr = " (%d liens détectés)",
        .es = " (%d enlaces detectados)",
        .ptBR = " (%d links detectados)",
        .ru = " (найдено ссылок: %d)",
        .it = " (%d link rilevati)",
        .nl = " (%d links gevonden)",
        .pl = " (wykryte linki: %d)",
        .tr = " (%d bağlantı algılandı)",
    },
    {
        .ja = "ダウンロード中… %d%%",
        .en = "Downloading… %d%%",
        .ko = "다운로드 중… %d%%",
        .zhHans = "正在下载… %d%%",
        .zhHant = "正在下載… %d%%",
        .de = "Wird geladen… %d%%",
        .fr = "Téléchargement… %d%%",
        .es = "Descargando… %d%%",
        .ptBR = "Baixando… %d%%",
        .ru = "Загрузка… %d%%",
        .it = "Download in corso… %d%%",
        .nl = "Downloaden… %d%%",
        .pl = "Pobieranie… %d%%",
        .tr = "İndiriliyor… %d%%",
    },
    // A keyframe's time (minutes:seconds) and its interpolation.
    {
        .ja = "◆ %02d:%04.1f · 補間",
        .en = "◆ %02d:%04.1f · Interpolated",
        .ko = "◆ %02d:%04.1f · 보간",
        .zhHans = "◆ %02d:%04.1f · 插值",
        .zhHant = "◆ %02d:%04.1f · 內插",
        .de = "◆ %02d:%04.1f · Interpoliert",
        .fr = "◆ %02d:%04.1f · Interpolé",
        .es = "◆ %02d:%04.1f · Interpolado",
        .ptBR = "◆ %02d:%04.1f · Interpolado",
        .ru = "◆ %02d:%04.1f · Интерполяция",
        .it = "◆ %02d:%04.1f · Interpolato",
        .nl = "◆ %02d:%04.1f · Geïnterpoleerd",
        .pl = "◆ %02d:%04.1f · Interpolacja",
        .tr = "◆ %02d:%04.1f · Ara değer",
    },
    {
        .ja = "%@ ×%d",
        .en = "%@ ×%d",
        .ko = "%@ ×%d",
        .zhHans = "%@ ×%d",
        .zhHant = "%@ ×%d",
        .de = "%@ ×%d",
        .fr = "%@ ×%d",
        .es = "%@ ×%d",
        .ptBR = "%@ ×%d",
        .ru = "%@ ×%d",
        .it = "%@ ×%d",
        .nl = "%@ ×%d",
        .pl = "%@ ×%d",
        .tr = "%@ ×%d",
    },
    // The text a callout shows and is sized for while the user has typed none.
    {
        .ja = "テキスト",
        .en = "Text",
        .ko = "텍스트",
        .zhHans = "文本",
        .zhHant = "文字",
        .de = "Text",
        .fr = "Texte",
        .es = "Texto",
        .ptBR = "Texto",
        .ru = "Текст",
        .it = "Testo",
        .nl = "Tekst",
        .pl = "Tekst",
        .tr = "Metin",
    },
    // Name of a built-in annotation preset without a name of its own.
    {
        .ja = "プリセット",
        .en = "Preset",
        .ko = "프리셋",
        .zhHans = "预设",
        .zhHant = "預設組合",
        .de = "Vorgabe",
        .fr = "Préréglage",
        .es = "Preajuste",
        .ptBR = "Predefinição",
        .ru = "Пресет",
        .it = "Preset",
        .nl = "Preset",
        .pl = "Preset",
        .tr = "Hazır ayar",
    },
    // Default name of a user's annotation preset: its number in the list, from 1.
    {
        .ja = "プリセット %d",
        .en = "Preset %d",
        .ko = "프리셋 %d",
        .zhHans = "预设 %d",
        .zhHant = "預設組合 %d",
        .de = "Vorgabe %d",
        .fr = "Préréglage %d",
        .es = "Preajuste %d",
        .ptBR = "Predefinição %d",
        .ru = "Пресет %d",
        .it = "Preset %d",
        .nl = "Preset %d",
        .pl = "Preset %d",
        .tr = "Hazır ayar %d",
    },
    // Capture library (the save folder and its subfolders) listing errors.
    {
        .ja = "このフォルダはライブラリの外にあるため開けません。",
        .en = "This folder can't be opened because it is outside the library.",
        .ko = "이 폴더는 라이브러리 밖에 있어서 열 수 없습니다.",
        .zhHans = "此文件夹位于资料库之外，无法打开。",
        .zhHant = "此資料夾位於資料庫之外，無法開啟。",
        .de = "Dieser Ordner kann nicht geöffnet werden, da er außerhalb der Bibliothek liegt.",
        .fr = "Impossible d’ouvrir ce dossier, car il se trouve en dehors de la bibliothèque.",
        .es = "No se puede abrir esta carpeta porque está fuera de la biblioteca.",
        .ptBR = "Não é possível abrir esta pasta porque ela está fora da biblioteca.",
        .ru = "Эту папку нельзя открыть, так как она находится вне библиотеки.",
        .it = "Impossibile aprire questa cartella perché si trova fuori dalla libreria.",
        .nl = "Deze map kan niet worden geopend omdat hij buiten de bibliotheek staat.",
        .pl = "Nie można otworzyć tego folderu, ponieważ znajduje się poza biblioteką.",
        .tr = "Bu klasör kitaplığın dışında olduğu için açılamıyor.",
    },
    // %@: the system's reason.
    {
        .ja = "フォルダを読み込めませんでした: %@",
        .en = "Couldn't read the folder: %@",
        .ko = "폴더를 읽지 못했습니다: %@",
        .zhHans = "无法读取文件夹：%@",
        .zhHant = "無法讀取資料夾：%@",
        .de = "Ordner konnte nicht gelesen werden: %@",
        .fr = "Impossible de lire le dossier : %@",
        .es = "No se ha podido leer la carpeta: %@",
        .ptBR = "Não foi possível ler a pasta: %@",
        .ru = "Не удалось прочитать папку: %@",
        .it = "Impossibile leggere la cartella: %@",
        .nl = "Kan map niet lezen: %@",
        .pl = "Nie udało się odczytać folderu: %@",
        .tr = "Klasör okunamadı: %@",
    },
    // Shown once per session when the preferences file cannot be written (a full disk, a
    // read-only folder): changed settings then live only until the app quits.
    {
        .ja = "設定を保存できませんでした。Pictavo を再起動すると変更は失われます。",
        .en = "Couldn't save your settings. Changes will be lost when Pictavo restarts.",
        .ko = "설정을 저장하지 못했습니다. Pictavo를 다시 시작하면 변경 사항이 사라집니다.",
        .zhHans = "无法保存设置。重新启动 Pictavo 后，更改将会丢失。",
        .zhHant = "無法儲存設定。重新啟動 Pictavo 後，變更將會遺失。",
        .de = "Einstellungen konnten nicht gesichert werden. Änderungen gehen beim Neustart von "
              "Pictavo verloren.",
        .fr = "Impossible d’enregistrer les paramètres. Les modifications seront perdues au "
              "redémarrage de Pictavo.",
        .es = "No se han podido guardar los ajustes. Los cambios se perderán al reiniciar Pictavo.",
        .ptBR = "Não foi possível salvar as configurações. As alterações serão perdidas ao "
                "reiniciar o Pictavo.",
        .ru = "Не удалось сохранить настройки. Изменения будут потеряны после перезапуска Pictavo.",
        .it = "Impossibile salvare le impostazioni. Le modifiche andranno perse al riavvio di "
              "Pictavo.",
        .nl = "Kan instellingen niet bewaren. Wijzigingen gaan verloren als Pictavo opnieuw start.",
        .pl = "Nie udało się zapisać ustawień. Zmiany zostaną utracone po ponownym uruchomieniu "
              "Pictavo.",
        .tr = "Ayarlar kaydedilemedi. Pictavo yeniden başlatıldığında değişiklikler kaybolacak.",
    },
    // Saving a capture as a PNG that embeds its annotation document.
    {
        .ja = "編集可能な PNG を作れません。画像として読み込めないデータです。",
        .en = "Can't create an editable PNG. The data can't be read as an image.",
        .ko = "편집 가능한 PNG를 만들 수 없습니다. 이미지로 읽을 수 없는 데이터입니다.",
        .zhHans = "无法创建可编辑的 PNG。该数据无法作为图像读取。",
        .zhHant = "無法建立可編輯的 PNG。此資料無法作為影像讀取。",
        .de = "Bearbeitbares PNG kann nicht erstellt werden. Die Daten lassen sich nicht als Bild "
              "lesen.",
        .fr = "Impossible de créer un PNG modifiable. Les données ne peuvent pas être lues comme "
              "une image.",
        .es = "No se puede crear un PNG editable. Los datos no se pueden leer como imagen.",
        .ptBR = "Não é possível criar um PNG editável. Os dados não podem ser lidos como imagem.",
        .ru = "Невозможно создать редактируемый PNG. Данные не удаётся прочитать как "
              "изображение.",
        .it = "Impossibile creare un PNG modificabile. I dati non possono essere letti come "
              "immagine.",
        .nl = "Kan geen bewerkbare PNG maken. De gegevens kunnen niet als afbeelding worden "
              "gelezen.",
        .pl = "Nie można utworzyć edytowalnego pliku PNG. Danych nie można odczytać jako obrazu.",
        .tr = "Düzenlenebilir PNG oluşturulamıyor. Veriler görüntü olarak okunamıyor.",
    },
    {
        .ja = "編集可能な PNG を作れません。画像が大きすぎます。",
        .en = "Can't create an editable PNG. The image is too large.",
        .ko = "편집 가능한 PNG를 만들 수 없습니다. 이미지가 너무 큽니다.",
        .zhHans = "无法创建可编辑的 PNG。图像过大。",
        .zhHant = "無法建立可編輯的 PNG。影像過大。",
        .de = "Bearbeitbares PNG kann nicht erstellt werden. Das Bild ist zu groß.",
        .fr = "Impossible de créer un PNG modifiable. L’image est trop grande.",
        .es = "No se puede crear un PNG editable. La imagen es demasiado grande.",
        .ptBR = "Não é possível criar um PNG editável. A imagem é grande demais.",
        .ru = "Невозможно создать редактируемый PNG. Изображение слишком большое.",
        .it = "Impossibile creare un PNG modificabile. L’immagine è troppo grande.",
        .nl = "Kan geen bewerkbare PNG maken. De afbeelding is te groot.",
        .pl = "Nie można utworzyć edytowalnego pliku PNG. Obraz jest za duży.",
        .tr = "Düzenlenebilir PNG oluşturulamıyor. Görüntü çok büyük.",
    },
    {
        .ja = "編集可能な PNG を作れません。書き出せない値が含まれています。",
        .en = "Can't create an editable PNG. It contains values that can't be written.",
        .ko = "편집 가능한 PNG를 만들 수 없습니다. 기록할 수 없는 값이 포함되어 있습니다.",
        .zhHans = "无法创建可编辑的 PNG。其中包含无法写入的值。",
        .zhHant = "無法建立可編輯的 PNG。其中包含無法寫入的值。",
        .de = "Bearbeitbares PNG kann nicht erstellt werden. Es enthält Werte, die sich nicht "
              "schreiben lassen.",
        .fr = "Impossible de créer un PNG modifiable. Il contient des valeurs qui ne peuvent pas "
              "être écrites.",
        .es = "No se puede crear un PNG editable. Contiene valores que no se pueden escribir.",
        .ptBR = "Não é possível criar um PNG editável. Ele contém valores que não podem ser "
                "gravados.",
        .ru = "Невозможно создать редактируемый PNG. Он содержит значения, которые невозможно "
              "записать.",
        .it = "Impossibile creare un PNG modificabile. Contiene valori che non possono essere "
              "scritti.",
        .nl = "Kan geen bewerkbare PNG maken. Deze bevat waarden die niet kunnen worden "
              "weggeschreven.",
        .pl = "Nie można utworzyć edytowalnego pliku PNG. Zawiera wartości, których nie można "
              "zapisać.",
        .tr = "Düzenlenebilir PNG oluşturulamıyor. Yazılamayan değerler içeriyor.",
    },
    {
        .ja = "編集可能な PNG を作れません。ドキュメントが大きすぎます。",
        .en = "Can't create an editable PNG. The document is too large.",
        .ko = "편집 가능한 PNG를 만들 수 없습니다. 문서가 너무 큽니다.",
        .zhHans = "无法创建可编辑的 PNG。文档过大。",
        .zhHant = "無法建立可編輯的 PNG。文件過大。",
        .de = "Bearbeitbares PNG kann nicht erstellt werden. Das Dokument ist zu groß.",
        .fr = "Impossible de créer un PNG modifiable. Le document est trop volumineux.",
        .es = "No se puede crear un PNG editable. El documento es demasiado grande.",
        .ptBR = "Não é possível criar um PNG editável. O documento é grande demais.",
        .ru = "Невозможно создать редактируемый PNG. Документ слишком большой.",
        .it = "Impossibile creare un PNG modificabile. Il documento è troppo grande.",
        .nl = "Kan geen bewerkbare PNG maken. Het document is te groot.",
        .pl = "Nie można utworzyć edytowalnego pliku PNG. Dokument jest za duży.",
        .tr = "Düzenlenebilir PNG oluşturulamıyor. Belge çok büyük.",
    },
    {
        .ja = "編集可能な PNG を作れません。PNG の書き出しに失敗しました。",
        .en = "Can't create an editable PNG. Writing the PNG failed.",
        .ko = "편집 가능한 PNG를 만들 수 없습니다. PNG를 기록하지 못했습니다.",
        .zhHans = "无法创建可编辑的 PNG。写入 PNG 失败。",
        .zhHant = "無法建立可編輯的 PNG。寫入 PNG 失敗。",
        .de = "Bearbeitbares PNG kann nicht erstellt werden. Das PNG konnte nicht geschrieben "
              "werden.",
        .fr = "Impossible de créer un PNG modifiable. L’écriture du PNG a échoué.",
        .es = "No se puede crear un PNG editable. No se ha podido escribir el PNG.",
        .ptBR = "Não é possível criar um PNG editável. Não foi possível gravar o PNG.",
        .ru = "Невозможно создать редактируемый PNG. Не удалось записать PNG.",
        .it = "Impossibile creare un PNG modificabile. Scrittura del PNG non riuscita.",
        .nl = "Kan geen bewerkbare PNG maken. Het schrijven van de PNG is mislukt.",
        .pl = "Nie można utworzyć edytowalnego pliku PNG. Nie udało się zapisać obrazu PNG.",
        .tr = "Düzenlenebilir PNG oluşturulamıyor. PNG yazılamadı.",
    },
    // Opening the image that an editable PNG's document carries.
    {
        .ja = "編集可能な PNG の画像を開けません。画像として読み込めないデータです。",
        .en = "Can't open the image of the editable PNG. The data can't be read as an image.",
        .ko = "편집 가능한 PNG의 이미지를 열 수 없습니다. 이미지로 읽을 수 없는 데이터입니다.",
        .zhHans = "无法打开可编辑 PNG 中的图像。该数据无法作为图像读取。",
        .zhHant = "無法開啟可編輯 PNG 中的影像。此資料無法作為影像讀取。",
        .de = "Das Bild des bearbeitbaren PNG kann nicht geöffnet werden. Die Daten lassen sich "
              "nicht als Bild lesen.",
        .fr = "Impossible d’ouvrir l’image du PNG modifiable. Les données ne peuvent pas être "
              "lues comme une image.",
        .es = "No se puede abrir la imagen del PNG editable. Los datos no se pueden leer como "
              "imagen.",
        .ptBR = "Não é possível abrir a imagem do PNG editável. Os dados não podem ser lidos como "
                "imagem.",
        .ru = "Невозможно открыть изображение редактируемого PNG. Данные не удаётся прочитать "
              "как изображение.",
        .it = "Impossibile aprire l’immagine del PNG modificabile. I dati non possono essere "
              "letti come immagine.",
        .nl = "Kan de afbeelding van de bewerkbare PNG niet openen. De gegevens kunnen niet als "
              "afbeelding worden gelezen.",
        .pl = "Nie można otworzyć obrazu z edytowalnego pliku PNG. Danych nie można odczytać jako "
              "obrazu.",
        .tr = "Düzenlenebilir PNG'nin görüntüsü açılamıyor. Veriler görüntü olarak okunamıyor.",
    },
    {
        .ja = "編集可能な PNG の画像を開けません。画像が大きすぎます。",
        .en = "Can't open the image of the editable PNG. The image is too large.",
        .ko = "편집 가능한 PNG의 이미지를 열 수 없습니다. 이미지가 너무 큽니다.",
        .zhHans = "无法打开可编辑 PNG 中的图像。图像过大。",
        .zhHant = "無法開啟可編輯 PNG 中的影像。影像過大。",
        .de = "Das Bild des bearbeitbaren PNG kann nicht geöffnet werden. Das Bild ist zu groß.",
        .fr = "Impossible d’ouvrir l’image du PNG modifiable. L’image est trop grande.",
        .es = "No se puede abrir la imagen del PNG editable. La imagen es demasiado grande.",
        .ptBR = "Não é possível abrir a imagem do PNG editável. A imagem é grande demais.",
        .ru = "Невозможно открыть изображение редактируемого PNG. Изображение слишком большое.",
        .it = "Impossibile aprire l’immagine del PNG modificabile. L’immagine è troppo grande.",
        .nl = "Kan de afbeelding van de bewerkbare PNG niet openen. De afbeelding is te groot.",
        .pl = "Nie można otworzyć obrazu z edytowalnego pliku PNG. Obraz jest za duży.",
        .tr = "Düzenlenebilir PNG'nin görüntüsü açılamıyor. Görüntü çok büyük.",
    },
    // Reading a stored record. The first %@ is the field's path ("animKeys[2].ease"); the
    // second says what it needs ("an array of 2 numbers").
    {
        .ja = "データを読み込めません。必須の項目「%@」がありません。",
        .en = "Can't read the data. The required field “%@” is missing.",
        .ko = "데이터를 읽을 수 없습니다. 필수 항목 “%@”이(가) 없습니다.",
        .zhHans = "无法读取数据。缺少必需字段“%@”。",
        .zhHant = "無法讀取資料。缺少必要欄位「%@」。",
        .de = "Daten können nicht gelesen werden. Das erforderliche Feld „%@“ fehlt.",
        .fr = "Impossible de lire les données. Le champ obligatoire « %@ » est absent.",
        .es = "No se pueden leer los datos. Falta el campo obligatorio «%@».",
        .ptBR = "Não é possível ler os dados. O campo obrigatório “%@” está ausente.",
        .ru = "Не удаётся прочитать данные. Отсутствует обязательное поле «%@».",
        .it = "Impossibile leggere i dati. Manca il campo obbligatorio “%@”.",
        .nl = "Kan de gegevens niet lezen. Het verplichte veld ‘%@’ ontbreekt.",
        .pl = "Nie można odczytać danych. Brak wymaganego pola „%@”.",
        .tr = "Veriler okunamıyor. Zorunlu “%@” alanı eksik.",
    },
    {
        .ja = "データを読み込めません。項目「%@」の形式が正しくありません（%@）。",
        .en = "Can't read the data. The field “%@” has the wrong format (%@).",
        .ko = "데이터를 읽을 수 없습니다. 항목 “%@”의 형식이 올바르지 않습니다(%@).",
        .zhHans = "无法读取数据。字段“%@”的格式不正确（%@）。",
        .zhHant = "無法讀取資料。欄位「%@」的格式不正確（%@）。",
        .de = "Daten können nicht gelesen werden. Das Feld „%@“ hat ein ungültiges Format (%@).",
        .fr = "Impossible de lire les données. Le champ « %@ » n’a pas le bon format (%@).",
        .es = "No se pueden leer los datos. El campo «%@» no tiene el formato correcto (%@).",
        .ptBR = "Não é possível ler os dados. O campo “%@” não está no formato correto (%@).",
        .ru = "Не удаётся прочитать данные. Поле «%@» имеет неверный формат (%@).",
        .it = "Impossibile leggere i dati. Il campo “%@” non ha il formato corretto (%@).",
        .nl = "Kan de gegevens niet lezen. Het veld ‘%@’ heeft een onjuiste indeling (%@).",
        .pl = "Nie można odczytać danych. Pole „%@” ma nieprawidłowy format (%@).",
        .tr = "Veriler okunamıyor. “%@” alanının biçimi yanlış (%@).",
    },
    {
        .ja = "データを読み込めません。項目「%@」の値が正しくありません（%@）。",
        .en = "Can't read the data. The field “%@” has an invalid value (%@).",
        .ko = "데이터를 읽을 수 없습니다. 항목 “%@”의 값이 올바르지 않습니다(%@).",
        .zhHans = "无法读取数据。字段“%@”的值无效（%@）。",
        .zhHant = "無法讀取資料。欄位「%@」的值無效（%@）。",
        .de = "Daten können nicht gelesen werden. Das Feld „%@“ hat einen ungültigen Wert (%@).",
        .fr = "Impossible de lire les données. Le champ « %@ » a une valeur incorrecte (%@).",
        .es = "No se pueden leer los datos. El campo «%@» tiene un valor incorrecto (%@).",
        .ptBR = "Não é possível ler os dados. O campo “%@” tem um valor inválido (%@).",
        .ru = "Не удаётся прочитать данные. Поле «%@» имеет недопустимое значение (%@).",
        .it = "Impossibile leggere i dati. Il campo “%@” ha un valore non valido (%@).",
        .nl = "Kan de gegevens niet lezen. Het veld ‘%@’ heeft een ongeldige waarde (%@).",
        .pl = "Nie można odczytać danych. Pole „%@” ma nieprawidłową wartość (%@).",
        .tr = "Veriler okunamıyor. “%@” alanının değeri geçersiz (%@).",
    },
    // Writing a record: a number JSON cannot hold (NaN, infinity). %@: the field's path.
    {
        .ja = "データを書き出せません。項目「%@」の数値が正しくありません。",
        .en = "Can't write the data. The field “%@” holds an invalid number.",
        .ko = "데이터를 기록할 수 없습니다. 항목 “%@”의 숫자가 올바르지 않습니다.",
        .zhHans = "无法写入数据。字段“%@”的数值无效。",
        .zhHant = "無法寫入資料。欄位「%@」的數值無效。",
        .de = "Daten können nicht geschrieben werden. Das Feld „%@“ enthält eine ungültige Zahl.",
        .fr = "Impossible d’écrire les données. Le champ « %@ » contient un nombre incorrect.",
        .es = "No se pueden escribir los datos. El campo «%@» contiene un número incorrecto.",
        .ptBR = "Não é possível gravar os dados. O campo “%@” contém um número inválido.",
        .ru = "Не удаётся записать данные. Поле «%@» содержит недопустимое число.",
        .it = "Impossibile scrivere i dati. Il campo “%@” contiene un numero non valido.",
        .nl = "Kan de gegevens niet wegschrijven. Het veld ‘%@’ bevat een ongeldig getal.",
        .pl = "Nie można zapisać danych. Pole „%@” zawiera nieprawidłową liczbę.",
        .tr = "Veriler yazılamıyor. “%@” alanı geçersiz bir sayı içeriyor.",
    },
    {
        .ja =
            "このセッションでは画面キャプチャに対応していません。X11 セッションでお使いください。",
        .en = "Screen capture isn't supported in this session. Please use an X11 session.",
        .ko = "이 세션에서는 화면 캡처를 지원하지 않습니다. X11 세션을 사용하세요.",
        .zhHans = "此会话不支持屏幕截图。请使用 X11 会话。",
        .zhHant = "此工作階段不支援螢幕擷取。請使用 X11 工作階段。",
        .de = "Bildschirmaufnahmen werden in dieser Sitzung nicht unterstützt. Bitte verwende eine "
              "X11-Sitzung.",
        .fr = "La capture d’écran n’est pas prise en charge dans cette session. Utilisez une "
              "session X11.",
        .es = "La captura de pantalla no es compatible con esta sesión. Usa una sesión X11.",
        .ptBR = "A captura de tela não é compatível com esta sessão. Use uma sessão X11.",
        .ru = "Снимки экрана в этом сеансе не поддерживаются. Используйте сеанс X11.",
        .it = "La cattura dello schermo non è supportata in questa sessione. Usa una sessione X11.",
        .nl = "Schermopnames worden in deze sessie niet ondersteund. Gebruik een X11-sessie.",
        .pl = "Zrzuty ekranu nie są obsługiwane w tej sesji. Użyj sesji X11.",
        .tr = "Bu oturumda ekran görüntüsü alma desteklenmiyor. Lütfen bir X11 oturumu kullanın.",
    },
    {
        .ja = "画面を読み取れませんでした",
        .en = "The screen couldn't be read",
        .ko = "화면을 읽을 수 없습니다",
        .zhHans = "无法读取屏幕",
        .zhHant = "無法讀取螢幕",
        .de = "Der Bildschirm konnte nicht gelesen werden",
        .fr = "Impossible de lire l’écran",
        .es = "No se pudo leer la pantalla",
        .ptBR = "Não foi possível ler a tela",
        .ru = "Не удалось прочитать содержимое экрана",
        .it = "Impossibile leggere lo schermo",
        .nl = "Het scherm kon niet worden gelezen",
        .pl = "Nie udało się odczytać ekranu",
        .tr = "Ekran okunamadı",
    },
    // Inspector: the selection notice when some selected annotations are hidden.
    {
        .ja = "%d 件が非表示",
        .en = "%d hidden",
        .ko = "%d개 숨김",
        .zhHans = "%d 个已隐藏",
        .zhHant = "%d 個已隱藏",
        .de = "%d ausgeblendet",
        .fr = "%d masqué(s)",
        .es = "%d ocultos",
        .ptBR = "%d ocultos",
        .ru = "Скрыто: %d",
        .it = "%d nascosti",
        .nl = "%d verborgen",
        .pl = "Ukryte: %d",
        .tr = "%d gizli",
    },
    // Inspector: the selection notice when several annotations are selected.
    {
        .ja = "代表の値を表示",
        .en = "Showing the representative values",
        .ko = "대표 값 표시",
        .zhHans = "显示代表值",
        .zhHant = "顯示代表值",
        .de = "Repräsentative Werte",
        .fr = "Valeurs représentatives affichées",
        .es = "Se muestran los valores representativos",
        .ptBR = "Mostrando os valores representativos",
        .ru = "Показаны значения первого объекта",
        .it = "Valori rappresentativi",
        .nl = "Representatieve waarden",
        .pl = "Wyświetlane są wartości reprezentatywne",
        .tr = "Temsili değerler gösteriliyor",
    },
    // Inspector: the detail line of the multiple-selection notice.
    {
        .ja = "先頭の対象の値です。変更の適用範囲は項目ごとに異なります。",
        .en = "These are the first item's values. What a change applies to differs by setting.",
        .ko = "첫 번째 대상의 값입니다. 변경이 적용되는 범위는 항목마다 다릅니다.",
        .zhHans = "这是第一个对象的值。更改的应用范围因项目而异。",
        .zhHant = "這是第一個對象的值。變更的套用範圍因項目而異。",
        .de = "Das sind die Werte des ersten Objekts. Worauf eine Änderung wirkt, hängt von der Einstellung ab.",
        .fr = "Ce sont les valeurs du premier élément. La portée d’une modification dépend du réglage.",
        .es = "Son los valores del primer elemento. El alcance de un cambio depende de cada ajuste.",
        .ptBR = "Estes são os valores do primeiro item. O alcance de uma alteração depende de cada ajuste.",
        .ru = "Это значения первого объекта. Область применения изменения зависит от параметра.",
        .it = "Sono i valori del primo elemento. L’ambito di una modifica dipende dall’impostazione.",
        .nl = "Dit zijn de waarden van het eerste item. Waarop een wijziging werkt, verschilt per instelling.",
        .pl = "To wartości pierwszego elementu. Zakres zmiany zależy od ustawienia.",
        .tr = "Bunlar ilk öğenin değerleri. Bir değişikliğin neye uygulanacağı ayara göre değişir.",
    },
    // Inspector: the selection notice when some selected annotations are locked.
    {
        .ja = "%d/%d ロック",
        .en = "%d/%d locked",
        .ko = "%d/%d 잠김",
        .zhHans = "%d/%d 已锁定",
        .zhHant = "%d/%d 已鎖定",
        .de = "%d/%d gesperrt",
        .fr = "%d/%d verrouillé(s)",
        .es = "%d/%d bloqueados",
        .ptBR = "%d/%d bloqueados",
        .ru = "Заблокировано: %d/%d",
        .it = "%d/%d bloccati",
        .nl = "%d/%d vergrendeld",
        .pl = "Zablokowane: %d/%d",
        .tr = "%d/%d kilitli",
    },
    // Inspector: the detail line of the locked-selection notice.
    {
        .ja = "ロック中もスタイルは編集できます。移動・整列の対象からは除外されます。",
        .en = "Locked items can still be restyled. They are left out of moving and aligning.",
        .ko = "잠긴 상태에서도 스타일은 편집할 수 있습니다. 이동과 정렬 대상에서는 제외됩니다.",
        .zhHans = "锁定时仍可编辑样式。移动和对齐时会排除它们。",
        .zhHant = "鎖定時仍可編輯樣式。移動和對齊時會排除它們。",
        .de = "Gesperrte Objekte lassen sich weiter gestalten. Beim Verschieben und Ausrichten bleiben sie außen vor.",
        .fr = "Les éléments verrouillés restent modifiables en style. Ils sont exclus des déplacements et alignements.",
        .es = "Los elementos bloqueados admiten cambios de estilo. Se excluyen al mover y alinear.",
        .ptBR = "Itens bloqueados ainda aceitam mudanças de estilo. Eles ficam de fora ao mover e alinhar.",
        .ru = "Стиль заблокированных объектов можно менять. При перемещении и выравнивании они не учитываются.",
        .it = "Gli elementi bloccati accettano modifiche di stile. Sono esclusi da spostamenti e allineamenti.",
        .nl = "Vergrendelde items kun je nog opmaken. Bij verplaatsen en uitlijnen worden ze overgeslagen.",
        .pl = "Styl zablokowanych elementów można zmieniać. Są pomijane przy przesuwaniu i wyrównywaniu.",
        .tr = "Kilitli öğelerin stili yine düzenlenebilir. Taşıma ve hizalamanın dışında tutulurlar.",
    },
    // Library row: the working badge's tool tip.
    {
        .ja = "ターミナルが裏で編集中です (クリックで戻る)",
        .en = "A terminal is editing this in the background (click to return)",
        .ko = "터미널이 백그라운드에서 편집 중입니다 (클릭하여 돌아가기)",
        .zhHans = "终端正在后台编辑 (点击返回)",
        .zhHant = "終端機正在背景編輯 (按一下返回)",
        .de = "Ein Terminal bearbeitet dies im Hintergrund (zum Zurückkehren klicken)",
        .fr = "Un terminal modifie ceci en arrière-plan (cliquer pour revenir)",
        .es = "Una terminal lo está editando en segundo plano (haz clic para volver)",
        .ptBR = "Um terminal está editando isto em segundo plano (clique para voltar)",
        .ru = "Терминал редактирует это в фоне (нажмите, чтобы вернуться)",
        .it = "Un terminale lo sta modificando in background (fai clic per tornare)",
        .nl = "Een terminal bewerkt dit op de achtergrond (klik om terug te gaan)",
        .pl = "Terminal edytuje to w tle (kliknij, aby wrócić)",
        .tr = "Bir terminal bunu arka planda düzenliyor (dönmek için tıklayın)",
    },
    // Library row: the working badge.
    {
        .ja = "作業中",
        .en = "Working",
        .ko = "작업 중",
        .zhHans = "工作中",
        .zhHant = "工作中",
        .de = "In Arbeit",
        .fr = "En cours",
        .es = "En curso",
        .ptBR = "Em andamento",
        .ru = "В работе",
        .it = "In corso",
        .nl = "Bezig",
        .pl = "W toku",
        .tr = "Çalışıyor",
    },
    // Library row: the unsaved badge.
    {
        .ja = "未保存",
        .en = "Unsaved",
        .ko = "저장 안 됨",
        .zhHans = "未保存",
        .zhHant = "未儲存",
        .de = "Nicht gesichert",
        .fr = "Non enregistré",
        .es = "Sin guardar",
        .ptBR = "Não salvo",
        .ru = "Не сохранено",
        .it = "Non salvato",
        .nl = "Niet bewaard",
        .pl = "Niezapisane",
        .tr = "Kaydedilmedi",
    },
    // Library row: the unsaved badge's tool tip.
    {
        .ja = "未保存の編集があります",
        .en = "There are unsaved edits",
        .ko = "저장하지 않은 편집이 있습니다",
        .zhHans = "有未保存的编辑",
        .zhHant = "有未儲存的編輯",
        .de = "Es gibt ungesicherte Änderungen",
        .fr = "Des modifications ne sont pas enregistrées",
        .es = "Hay ediciones sin guardar",
        .ptBR = "Há edições não salvas",
        .ru = "Есть несохранённые изменения",
        .it = "Ci sono modifiche non salvate",
        .nl = "Er zijn niet-bewaarde wijzigingen",
        .pl = "Są niezapisane zmiany",
        .tr = "Kaydedilmemiş düzenlemeler var",
    },
    // Library sidebar: the new-folder button.
    {
        .ja = "新規フォルダ",
        .en = "New Folder",
        .ko = "새 폴더",
        .zhHans = "新建文件夹",
        .zhHant = "新增檔案夾",
        .de = "Neuer Ordner",
        .fr = "Nouveau dossier",
        .es = "Nueva carpeta",
        .ptBR = "Nova pasta",
        .ru = "Новая папка",
        .it = "Nuova cartella",
        .nl = "Nieuwe map",
        .pl = "Nowy folder",
        .tr = "Yeni Klasör",
    },
    // Slider: the keyframe diamond's accessibility label.
    {
        .ja = "キーフレームアニメーション",
        .en = "Keyframe animation",
        .ko = "키프레임 애니메이션",
        .zhHans = "关键帧动画",
        .zhHant = "關鍵影格動畫",
        .de = "Keyframe-Animation",
        .fr = "Animation par images clés",
        .es = "Animación por fotogramas clave",
        .ptBR = "Animação por quadros-chave",
        .ru = "Анимация по ключевым кадрам",
        .it = "Animazione a fotogrammi chiave",
        .nl = "Keyframe-animatie",
        .pl = "Animacja klatek kluczowych",
        .tr = "Ana kare animasyonu",
    },
    // Video bar: the track menu item.
    {
        .ja = "トラック設定…",
        .en = "Track Settings…",
        .ko = "트랙 설정…",
        .zhHans = "轨道设置…",
        .zhHant = "軌道設定…",
        .de = "Spureinstellungen …",
        .fr = "Réglages de la piste…",
        .es = "Ajustes de pista…",
        .ptBR = "Ajustes da faixa…",
        .ru = "Настройки дорожки…",
        .it = "Impostazioni traccia…",
        .nl = "Spoorinstellingen…",
        .pl = "Ustawienia ścieżki…",
        .tr = "Parça Ayarları…",
    },
    // Video bar: a clip's start time.
    {
        .ja = "開始",
        .en = "Start",
        .ko = "시작",
        .zhHans = "开始",
        .zhHant = "開始",
        .de = "Beginn",
        .fr = "Début",
        .es = "Inicio",
        .ptBR = "Início",
        .ru = "Начало",
        .it = "Inizio",
        .nl = "Begin",
        .pl = "Początek",
        .tr = "Başlangıç",
    },
    // Video bar: a clip's length.
    {
        .ja = "長さ",
        .en = "Length",
        .ko = "길이",
        .zhHans = "长度",
        .zhHant = "長度",
        .de = "Länge",
        .fr = "Durée",
        .es = "Duración",
        .ptBR = "Duração",
        .ru = "Длительность",
        .it = "Durata",
        .nl = "Duur",
        .pl = "Długość",
        .tr = "Uzunluk",
    },
    // Inspector: a chip's count of rows.
    {
        .ja = "%d件",
        .en = "%d items",
        .ko = "%d개",
        .zhHans = "%d 项",
        .zhHant = "%d 項",
        .de = "%d Einträge",
        .fr = "%d éléments",
        .es = "%d elementos",
        .ptBR = "%d itens",
        .ru = "Элементов: %d",
        .it = "%d elementi",
        .nl = "%d items",
        .pl = "Elementy: %d",
        .tr = "%d öğe",
    },
    // Inspector: the pinned section's title.
    {
        .ja = "ピン留め — 本命に常設",
        .en = "Pinned — always at hand",
        .ko = "고정됨 — 항상 표시",
        .zhHans = "已固定 — 常驻显示",
        .zhHant = "已釘選 — 常駐顯示",
        .de = "Angeheftet – immer griffbereit",
        .fr = "Épinglés — toujours à portée",
        .es = "Fijados: siempre a mano",
        .ptBR = "Fixados — sempre à mão",
        .ru = "Закреплённые — всегда под рукой",
        .it = "Fissati — sempre a portata",
        .nl = "Vastgezet — altijd bij de hand",
        .pl = "Przypięte — zawsze pod ręką",
        .tr = "Sabitlenenler — her zaman elinizin altında",
    },
    // Inspector: the reset button of an editor card.
    {
        .ja = "リセット",
        .en = "Reset",
        .ko = "재설정",
        .zhHans = "重置",
        .zhHant = "重設",
        .de = "Zurücksetzen",
        .fr = "Réinitialiser",
        .es = "Restablecer",
        .ptBR = "Redefinir",
        .ru = "Сбросить",
        .it = "Ripristina",
        .nl = "Herstellen",
        .pl = "Resetuj",
        .tr = "Sıfırla",
    },
    // Editor rail: the canvas panel.
    {
        .ja = "キャンバス",
        .en = "Canvas",
        .ko = "캔버스",
        .zhHans = "画布",
        .zhHant = "畫布",
        .de = "Leinwand",
        .fr = "Canevas",
        .es = "Lienzo",
        .ptBR = "Tela",
        .ru = "Холст",
        .it = "Tela",
        .nl = "Canvas",
        .pl = "Płótno",
        .tr = "Tuval",
    },
    // Editor rail: the annotation panel (short: the rail is 60 points wide).
    {
        .ja = "注釈",
        .en = "Markup",
        .ko = "주석",
        .zhHans = "注释",
        .zhHant = "註解",
        .de = "Notizen",
        .fr = "Notes",
        .es = "Notas",
        .ptBR = "Notas",
        .ru = "Пометки",
        .it = "Note",
        .nl = "Notities",
        .pl = "Notatki",
        .tr = "Notlar",
    },
    // Editor rail: the library panel.
    {
        .ja = "履歴",
        .en = "History",
        .ko = "기록",
        .zhHans = "历史记录",
        .zhHant = "歷史記錄",
        .de = "Verlauf",
        .fr = "Historique",
        .es = "Historial",
        .ptBR = "Histórico",
        .ru = "История",
        .it = "Cronologia",
        .nl = "Geschiedenis",
        .pl = "Historia",
        .tr = "Geçmiş",
    },
    // Editor rail: the terminal panel.
    {
        .ja = "ターミナル",
        .en = "Terminal",
        .ko = "터미널",
        .zhHans = "终端",
        .zhHant = "終端機",
        .de = "Terminal",
        .fr = "Terminal",
        .es = "Terminal",
        .ptBR = "Terminal",
        .ru = "Терминал",
        .it = "Terminale",
        .nl = "Terminal",
        .pl = "Terminal",
        .tr = "Terminal",
    },
    // Tool strip: the overflow menu's title.
    {
        .ja = "ツール",
        .en = "Tools",
        .ko = "도구",
        .zhHans = "工具",
        .zhHant = "工具",
        .de = "Werkzeuge",
        .fr = "Outils",
        .es = "Herramientas",
        .ptBR = "Ferramentas",
        .ru = "Инструменты",
        .it = "Strumenti",
        .nl = "Gereedschappen",
        .pl = "Narzędzia",
        .tr = "Araçlar",
    },
    // Error sheet: the button that dismisses it.
    {
        .ja = "閉じる",
        .en = "Close",
        .ko = "닫기",
        .zhHans = "关闭",
        .zhHant = "關閉",
        .de = "Schließen",
        .fr = "Fermer",
        .es = "Cerrar",
        .ptBR = "Fechar",
        .ru = "Закрыть",
        .it = "Chiudi",
        .nl = "Sluiten",
        .pl = "Zamknij",
        .tr = "Kapat",
    },
    // Preset card: the badge of the default preset.
    {
        .ja = "既定",
        .en = "Default",
        .ko = "기본",
        .zhHans = "默认",
        .zhHant = "預設",
        .de = "Standard",
        .fr = "Par défaut",
        .es = "Predeterminado",
        .ptBR = "Padrão",
        .ru = "По умолчанию",
        .it = "Predefinito",
        .nl = "Standaard",
        .pl = "Domyślny",
        .tr = "Varsayılan",
    },
    // Delete badge: its accessibility name.
    {
        .ja = "削除",
        .en = "Delete",
        .ko = "삭제",
        .zhHans = "删除",
        .zhHant = "刪除",
        .de = "Löschen",
        .fr = "Supprimer",
        .es = "Eliminar",
        .ptBR = "Excluir",
        .ru = "Удалить",
        .it = "Elimina",
        .nl = "Verwijderen",
        .pl = "Usuń",
        .tr = "Sil",
    },
    // UI kit: the colour presets, the colour, gradient and mesh pickers, the swatch grids and
    // the eyedropper.
    {
        .ja = "キャンセル",
        .en = "Cancel",
        .ko = "취소",
        .zhHans = "取消",
        .zhHant = "取消",
        .de = "Abbrechen",
        .fr = "Annuler",
        .es = "Cancelar",
        .ptBR = "Cancelar",
        .ru = "Отменить",
        .it = "Annulla",
        .nl = "Annuleren",
        .pl = "Anuluj",
        .tr = "İptal",
    },
    {
        .ja = "この操作は元に戻せません。",
        .en = "This can’t be undone.",
        .ko = "이 작업은 실행 취소할 수 없습니다.",
        .zhHans = "此操作无法撤销。",
        .zhHant = "此操作無法還原。",
        .de = "Dies kann nicht widerrufen werden.",
        .fr = "Cette action est irréversible.",
        .es = "Esta acción no se puede deshacer.",
        .ptBR = "Esta ação não pode ser desfeita.",
        .ru = "Это действие нельзя отменить.",
        .it = "Questa azione non può essere annullata.",
        .nl = "Dit kan niet ongedaan worden gemaakt.",
        .pl = "Tej operacji nie można cofnąć.",
        .tr = "Bu işlem geri alınamaz.",
    },
    {
        .ja = "この色を削除しますか？",
        .en = "Delete this color?",
        .ko = "이 색상을 삭제하시겠습니까?",
        .zhHans = "要删除此颜色吗？",
        .zhHant = "要刪除此顏色嗎？",
        .de = "Diese Farbe löschen?",
        .fr = "Supprimer cette couleur ?",
        .es = "¿Eliminar este color?",
        .ptBR = "Excluir esta cor?",
        .ru = "Удалить этот цвет?",
        .it = "Eliminare questo colore?",
        .nl = "Deze kleur verwijderen?",
        .pl = "Usunąć ten kolor?",
        .tr = "Bu renk silinsin mi?",
    },
    {
        .ja = "このグラデーションを削除しますか？",
        .en = "Delete this gradient?",
        .ko = "이 그라디언트를 삭제하시겠습니까?",
        .zhHans = "要删除此渐变吗？",
        .zhHant = "要刪除此漸層嗎？",
        .de = "Diesen Verlauf löschen?",
        .fr = "Supprimer ce dégradé ?",
        .es = "¿Eliminar este degradado?",
        .ptBR = "Excluir este gradiente?",
        .ru = "Удалить этот градиент?",
        .it = "Eliminare questo gradiente?",
        .nl = "Dit verloop verwijderen?",
        .pl = "Usunąć ten gradient?",
        .tr = "Bu gradyan silinsin mi?",
    },
    {
        .ja = "この色を削除",
        .en = "Delete this color",
        .ko = "이 색상 삭제",
        .zhHans = "删除此颜色",
        .zhHant = "刪除此顏色",
        .de = "Diese Farbe löschen",
        .fr = "Supprimer cette couleur",
        .es = "Eliminar este color",
        .ptBR = "Excluir esta cor",
        .ru = "Удалить этот цвет",
        .it = "Elimina questo colore",
        .nl = "Deze kleur verwijderen",
        .pl = "Usuń ten kolor",
        .tr = "Bu rengi sil",
    },
    {
        .ja = "カラー",
        .en = "Color",
        .ko = "색상",
        .zhHans = "颜色",
        .zhHant = "顏色",
        .de = "Farbe",
        .fr = "Couleur",
        .es = "Color",
        .ptBR = "Cor",
        .ru = "Цвет",
        .it = "Colore",
        .nl = "Kleur",
        .pl = "Kolor",
        .tr = "Renk",
    },
    {
        .ja = "プリセットに保存",
        .en = "Save as Preset",
        .ko = "프리셋으로 저장",
        .zhHans = "存储为预设",
        .zhHant = "儲存為預設組合",
        .de = "Als Vorgabe sichern",
        .fr = "Enregistrer comme préréglage",
        .es = "Guardar como preajuste",
        .ptBR = "Salvar como predefinição",
        .ru = "Сохранить как пресет",
        .it = "Salva come preset",
        .nl = "Opslaan als preset",
        .pl = "Zapisz jako preset",
        .tr = "Hazır ayar olarak kaydet",
    },
    {
        .ja = "上書き保存",
        .en = "Overwrite Preset",
        .ko = "프리셋 덮어쓰기",
        .zhHans = "覆盖预设",
        .zhHant = "覆寫預設組合",
        .de = "Vorgabe überschreiben",
        .fr = "Remplacer le préréglage",
        .es = "Sobrescribir preajuste",
        .ptBR = "Substituir predefinição",
        .ru = "Перезаписать пресет",
        .it = "Sovrascrivi preset",
        .nl = "Preset overschrijven",
        .pl = "Nadpisz preset",
        .tr = "Hazır ayarın üzerine yaz",
    },
    {
        .ja = "スポイト",
        .en = "Eyedropper",
        .ko = "스포이트",
        .zhHans = "吸管",
        .zhHant = "滴管",
        .de = "Pipette",
        .fr = "Pipette",
        .es = "Cuentagotas",
        .ptBR = "Conta-gotas",
        .ru = "Пипетка",
        .it = "Contagocce",
        .nl = "Pipet",
        .pl = "Pipeta",
        .tr = "Damlalık",
    },
    {
        .ja = "現在色 — ドラッグして右の枠へ保存できます",
        .en = "Current color — drag it into a well on the right to keep it",
        .ko = "현재 색상 — 오른쪽 칸으로 드래그하여 보관할 수 있습니다",
        .zhHans = "当前颜色 — 拖到右侧的格子中即可保存",
        .zhHant = "目前顏色 — 拖到右側的格子中即可保存",
        .de = "Aktuelle Farbe – in ein Feld rechts ziehen, um sie zu behalten",
        .fr = "Couleur actuelle — faites-la glisser dans une case à droite pour la garder",
        .es = "Color actual: arrástralo a una casilla de la derecha para guardarlo",
        .ptBR = "Cor atual — arraste-a para um espaço à direita para guardá-la",
        .ru = "Текущий цвет — перетащите его в ячейку справа, чтобы сохранить",
        .it = "Colore attuale: trascinalo in una casella a destra per conservarlo",
        .nl = "Huidige kleur — sleep naar een vak rechts om te bewaren",
        .pl = "Bieżący kolor — przeciągnij do pola po prawej, aby go zachować",
        .tr = "Geçerli renk — saklamak için sağdaki bir kutuya sürükleyin",
    },
    {
        .ja = "現在色をここへドラッグして保存・クリックで適用・右クリックで消去",
        .en = "Drag the current color here to keep it · click to apply · right-click to clear",
        .ko = "현재 색상을 여기로 드래그하여 보관 · 클릭하여 적용 · 오른쪽 클릭하여 지우기",
        .zhHans = "将当前颜色拖到此处保存 · 点按以应用 · 右键点按以清除",
        .zhHant = "將目前顏色拖到此處保存 · 按一下以套用 · 按右鍵以清除",
        .de = "Aktuelle Farbe hierher ziehen zum Behalten · Klicken zum Anwenden · Rechtsklick zum Leeren",
        .fr = "Glissez ici la couleur actuelle pour la garder · cliquez pour l’appliquer · clic droit pour vider",
        .es = "Arrastra aquí el color actual para guardarlo · haz clic para aplicarlo · clic derecho para vaciar",
        .ptBR = "Arraste a cor atual para cá para guardá-la · clique para aplicar · clique com o botão direito para limpar",
        .ru = "Перетащите сюда текущий цвет, чтобы сохранить · щелчок — применить · правый щелчок — очистить",
        .it = "Trascina qui il colore attuale per conservarlo · clic per applicarlo · clic destro per svuotare",
        .nl = "Sleep de huidige kleur hierheen om te bewaren · klik om toe te passen · rechtsklik om te wissen",
        .pl = "Przeciągnij tu bieżący kolor, aby go zachować · kliknij, aby zastosować · prawy klik, aby wyczyścić",
        .tr = "Saklamak için geçerli rengi buraya sürükleyin · uygulamak için tıklayın · temizlemek için sağ tıklayın",
    },
    {
        .ja = "グラデーション",
        .en = "Gradient",
        .ko = "그라디언트",
        .zhHans = "渐变",
        .zhHant = "漸層",
        .de = "Verlauf",
        .fr = "Dégradé",
        .es = "Degradado",
        .ptBR = "Gradiente",
        .ru = "Градиент",
        .it = "Gradiente",
        .nl = "Verloop",
        .pl = "Gradient",
        .tr = "Gradyan",
    },
    {
        .ja = "位置",
        .en = "Position",
        .ko = "위치",
        .zhHans = "位置",
        .zhHant = "位置",
        .de = "Position",
        .fr = "Position",
        .es = "Posición",
        .ptBR = "Posição",
        .ru = "Положение",
        .it = "Posizione",
        .nl = "Positie",
        .pl = "Pozycja",
        .tr = "Konum",
    },
    {
        .ja = "メッシュグラデーション",
        .en = "Mesh Gradient",
        .ko = "메시 그라디언트",
        .zhHans = "网格渐变",
        .zhHant = "網格漸層",
        .de = "Gitterverlauf",
        .fr = "Dégradé de maillage",
        .es = "Degradado de malla",
        .ptBR = "Gradiente de malha",
        .ru = "Сетчатый градиент",
        .it = "Gradiente mesh",
        .nl = "Mesh-verloop",
        .pl = "Gradient siatkowy",
        .tr = "Ağ gradyanı",
    },
    {
        .ja = "色",
        .en = "Color",
        .ko = "색상",
        .zhHans = "颜色",
        .zhHant = "顏色",
        .de = "Farbe",
        .fr = "Couleur",
        .es = "Color",
        .ptBR = "Cor",
        .ru = "Цвет",
        .it = "Colore",
        .nl = "Kleur",
        .pl = "Kolor",
        .tr = "Renk",
    },
    {
        .ja = "ねじれ中心",
        .en = "Swirl Center",
        .ko = "소용돌이 중심",
        .zhHans = "旋涡中心",
        .zhHant = "漩渦中心",
        .de = "Wirbelmitte",
        .fr = "Centre du tourbillon",
        .es = "Centro del remolino",
        .ptBR = "Centro do redemoinho",
        .ru = "Центр завихрения",
        .it = "Centro del vortice",
        .nl = "Draaimiddelpunt",
        .pl = "Środek wiru",
        .tr = "Girdap merkezi",
    },
    {
        .ja = "ぼかし",
        .en = "Softness",
        .ko = "부드러움",
        .zhHans = "柔和度",
        .zhHant = "柔和度",
        .de = "Weichheit",
        .fr = "Douceur",
        .es = "Suavidad",
        .ptBR = "Suavidade",
        .ru = "Мягкость",
        .it = "Morbidezza",
        .nl = "Zachtheid",
        .pl = "Miękkość",
        .tr = "Yumuşaklık",
    },
    {
        .ja = "点を削除",
        .en = "Delete Point",
        .ko = "점 삭제",
        .zhHans = "删除点",
        .zhHant = "刪除點",
        .de = "Punkt löschen",
        .fr = "Supprimer le point",
        .es = "Eliminar punto",
        .ptBR = "Excluir ponto",
        .ru = "Удалить точку",
        .it = "Elimina punto",
        .nl = "Punt verwijderen",
        .pl = "Usuń punkt",
        .tr = "Noktayı sil",
    },
    {
        .ja = "エフェクト",
        .en = "Effects",
        .ko = "효과",
        .zhHans = "效果",
        .zhHant = "效果",
        .de = "Effekte",
        .fr = "Effets",
        .es = "Efectos",
        .ptBR = "Efeitos",
        .ru = "Эффекты",
        .it = "Effetti",
        .nl = "Effecten",
        .pl = "Efekty",
        .tr = "Efektler",
    },
    {
        .ja = "粒状感",
        .en = "Grain",
        .ko = "그레인",
        .zhHans = "颗粒",
        .zhHant = "顆粒",
        .de = "Körnung",
        .fr = "Grain",
        .es = "Grano",
        .ptBR = "Granulação",
        .ru = "Зернистость",
        .it = "Grana",
        .nl = "Korrel",
        .pl = "Ziarno",
        .tr = "Gren",
    },
    {
        .ja = "角度",
        .en = "Angle",
        .ko = "각도",
        .zhHans = "角度",
        .zhHant = "角度",
        .de = "Winkel",
        .fr = "Angle",
        .es = "Ángulo",
        .ptBR = "Ângulo",
        .ru = "Угол",
        .it = "Angolo",
        .nl = "Hoek",
        .pl = "Kąt",
        .tr = "Açı",
    },
    {
        .ja = "スケール",
        .en = "Scale",
        .ko = "크기",
        .zhHans = "缩放",
        .zhHant = "縮放",
        .de = "Skalierung",
        .fr = "Échelle",
        .es = "Escala",
        .ptBR = "Escala",
        .ru = "Масштаб",
        .it = "Scala",
        .nl = "Schaal",
        .pl = "Skala",
        .tr = "Ölçek",
    },
    {
        .ja = "ねじれ",
        .en = "Swirl",
        .ko = "소용돌이",
        .zhHans = "旋涡",
        .zhHant = "漩渦",
        .de = "Wirbel",
        .fr = "Tourbillon",
        .es = "Remolino",
        .ptBR = "Redemoinho",
        .ru = "Завихрение",
        .it = "Vortice",
        .nl = "Draaiing",
        .pl = "Wir",
        .tr = "Girdap",
    },
    {
        .ja = "単色",
        .en = "Solid",
        .ko = "단색",
        .zhHans = "纯色",
        .zhHant = "純色",
        .de = "Einfarbig",
        .fr = "Uni",
        .es = "Sólido",
        .ptBR = "Sólida",
        .ru = "Сплошной",
        .it = "Tinta unita",
        .nl = "Effen",
        .pl = "Jednolity",
        .tr = "Düz renk",
    },
    {
        .ja = "クリックで色を取得・Esc でキャンセル",
        .en = "Click to pick a color · Esc to cancel",
        .ko = "클릭하여 색상 선택 · Esc로 취소",
        .zhHans = "点按以拾取颜色 · 按 Esc 取消",
        .zhHant = "按一下以擷取顏色 · 按 Esc 取消",
        .de = "Klicken, um eine Farbe aufzunehmen · Esc zum Abbrechen",
        .fr = "Cliquez pour prélever une couleur · Échap pour annuler",
        .es = "Haz clic para tomar un color · Esc para cancelar",
        .ptBR = "Clique para capturar uma cor · Esc para cancelar",
        .ru = "Щёлкните, чтобы взять цвет · Esc — отмена",
        .it = "Fai clic per prelevare un colore · Esc per annullare",
        .nl = "Klik om een kleur te kiezen · Esc om te annuleren",
        .pl = "Kliknij, aby pobrać kolor · Esc, aby anulować",
        .tr = "Renk almak için tıklayın · İptal için Esc",
    },
    {
        .ja = "カラーパネル",
        .en = "Color Panel",
        .ko = "색상 패널",
        .zhHans = "颜色面板",
        .zhHant = "顏色面板",
        .de = "Farbpalette",
        .fr = "Panneau des couleurs",
        .es = "Panel de colores",
        .ptBR = "Painel de cores",
        .ru = "Панель цветов",
        .it = "Pannello colori",
        .nl = "Kleurenpaneel",
        .pl = "Panel kolorów",
        .tr = "Renk paneli",
    },
};

// Taken from the array, so adding or removing a row resizes each table and the work list of
// keysUnique without another edit.
constexpr std::size_t kRowCount = std::size(kRows);

// The translated columns, one per language other than Japanese (whose texts are the keys).
struct Column {
    // The value that entries compares with the language asked for and that everyLanguageOnce
    // counts.
    AppLanguage language;
    // A pointer to a member of Row, not to a text: it says which member to read and needs a row to
    // give a string. With text set to &Row::de, row.*(column.text) is the same as row.de. This
    // lets one loop over the columns serve all translations, with no switch over the languages.
    const char *Row::*text;
};

// The only link between a language and its member of Row, so both halves of a pair must name the
// same language. The position in this list is also the index of the language's table: en is 0, ko
// is 1 and de is 4. makeTables fills by that index and entries reads by it, so the list can be
// reordered freely, since both follow it. Japanese has no entry, because its texts are the keys.
constexpr Column kColumns[] = {
    {AppLanguage::en, &Row::en},         {AppLanguage::ko, &Row::ko},
    {AppLanguage::zhHans, &Row::zhHans}, {AppLanguage::zhHant, &Row::zhHant},
    {AppLanguage::de, &Row::de},         {AppLanguage::fr, &Row::fr},
    {AppLanguage::es, &Row::es},         {AppLanguage::ptBR, &Row::ptBR},
    {AppLanguage::ru, &Row::ru},         {AppLanguage::it, &Row::it},
    {AppLanguage::nl, &Row::nl},         {AppLanguage::pl, &Row::pl},
    {AppLanguage::tr, &Row::tr},
};

// The number of translated languages, 13 with the list above, and the number of tables that
// makeTables builds.
constexpr std::size_t kColumnCount = std::size(kColumns);

// Tells a real text from one that was left out (a null pointer) or left as "". Only the first
// character is looked at, so a text that starts with a blank counts as filled, as “ (%d links
// detected)” must. A text made of blanks alone would count as filled too.
constexpr bool isFilled(const char *text) {
    // The null test has to come first. Reading text[0] through a null pointer is not allowed in a
    // constant expression, so without the short circuit a forgotten language would give an obscure
    // compiler error in place of a plain false and the message of the assertion.
    return text != nullptr && text[0] != '\0';
}

// Every row has its key and all of its translations.
constexpr bool everyRowComplete() {
    // Looks at every text of every row, 14 per row: the key and 13 translations. It stops at the
    // first gap and returns just a bool, so the failed assertion does not say which row is at
    // fault; the row edited last is the place to look.
    for (const Row &row : kRows) {
        // The key is tested on its own because the loop over kColumns never reaches it: that list
        // holds translations only.
        if (!isFilled(row.ja))
            return false;
        // Goes by the column list and not by the members of Row. A member that no column names
        // would not be looked at here, which is why this check relies on everyLanguageOnce: that
        // one makes sure each translated language has its column, and this one that each column
        // has its text in the row.
        for (const Column &column : kColumns)
            if (!isFilled(row.*(column.text)))
                return false;
    }
    // Reached only when no row had a gap, so code that reads kTables can count on a non-null,
    // non-empty text in both halves of a pair.
    return true;
}

// The 64-bit FNV-1a hash of the text's bytes. It is used for sorting inside keysUnique and nowhere
// else, and its values are not stored, so it could be exchanged for another function. The one
// property keysUnique depends on is that equal texts give equal hashes; how well different texts
// are spread affects only the compile time.
constexpr std::uint64_t fnv1a(std::string_view text) {
    // The standard 64-bit starting value of FNV-1a. It must be an unsigned type, since the
    // multiplication below is meant to overflow: unsigned arithmetic wraps modulo 2^64, while a
    // signed overflow would be rejected in a constant expression.
    std::uint64_t hash = 14695981039346656037ull;
    // Each byte is mixed in by the exclusive or and then spread by the multiplication. The cast
    // matters for these keys, because Japanese text in UTF-8 consists of bytes of 0x80 and above.
    // Where char is signed, 0xE3 is −29 and would widen to 0xFFFFFFFFFFFFFFE3, flipping the upper
    // 56 bits as well; through unsigned char it stays 0xE3, so the hash is the same on every
    // platform.
    for (char c : text)
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    // For the one-byte text “a” (0x61) the single round gives 0xAF63DC4C8601EC8C, a handy value
    // for checking a change to the loop.
    return hash;
}

// A repeated key would let one row silently replace another's translations. Keys are sorted by
// hash rather than by text: Japanese keys share long prefixes, and comparing them character by
// character in a sort costs too much at compile time once there are many rows.
constexpr bool keysUnique() {
    // A key together with its hash, so that each hash is computed once and not again at every
    // comparison of the sort.
    struct Keyed {
        // What the sort orders by. Two different keys may share a value, so equality here only
        // marks a pair as worth comparing.
        std::uint64_t hash;
        // A view of the literal in kRows, not a copy. Moving a record about during the sort
        // therefore moves a pointer and a length, however long the sentence is.
        std::string_view key;
    };
    // A fixed-size array, as the number of rows is known: no allocation is needed while the
    // compiler evaluates the function. The sort works on this list and leaves kRows, which is
    // constant, in its written order.
    std::array<Keyed, kRowCount> keys{};
    // Building the view measures the text up to its terminating zero. That needs a non-null key:
    // for a null one the expression would not be constant, and the compiler would complain here in
    // addition to the clearer message from everyRowComplete.
    for (std::size_t i = 0; i < kRowCount; ++i)
        keys[i] = {fnv1a(kRows[i].ja), kRows[i].ja};
    // std::sort does not keep the order of elements that compare equal, so the keys within a run
    // of equal hashes may come out in any order. That is harmless, as the loop below compares all
    // pairs of a run and not just neighbours. Comparing two integers also keeps the cost of a step
    // independent of the length of the texts.
    std::sort(keys.begin(), keys.end(),
              [](const Keyed &a, const Keyed &b) { return a.hash < b.hash; });
    // Equal keys have equal hashes, so they meet within a run of equal hashes.
    for (std::size_t begin = 0; begin < kRowCount;) {
        // A run holds at least the element it begins with, so end is always greater than begin.
        // The outer loop has no increment of its own and relies on this to move forward.
        std::size_t end = begin + 1;
        // Moves end to the first element with another hash. The bound is tested before keys[end]
        // is read, since a run may reach to the end of the array and end then equals kRowCount.
        // With the hashes 3, 7, 7, 9 and begin at 1, end starts at 2, moves to 3 and stops there
        // because 9 differs.
        while (end < kRowCount && keys[end].hash == keys[begin].hash)
            ++end;
        // Compares the texts themselves, pair by pair, so two different keys that happen to share
        // a hash are not reported as a repeat. Starting j after i keeps a key from meeting itself
        // and visits a pair once: a run of one, the usual case, makes no comparison, and a run of
        // three makes three.
        for (std::size_t i = begin; i < end; ++i)
            for (std::size_t j = i + 1; j < end; ++j)
                if (keys[i].key == keys[j].key)
                    return false;
        // Continues behind the run just examined. With the hashes 3, 7, 7, 9 the runs begin at 0,
        // 1 and 3, and the next begin, 4, ends the loop.
        begin = end;
    }
    // Every run was compared in full and keys with different hashes can't be equal, so no key
    // occurs twice.
    return true;
}

// Each language except Japanese has exactly one column.
constexpr bool everyLanguageOnce() {
    // Starts from the languages of the application and not from kColumns, because a language that
    // was forgotten in the list could not be found by walking the list. A language newly added to
    // allCases thus stops the build until it has a column.
    for (AppLanguage language : AppLanguages::allCases) {
        // Counted afresh for each language. A mere found flag would not do, as it could not tell
        // one column from two.
        std::size_t count = 0;
        // Counts across the whole list without stopping at the first match, so that a second
        // column for the same language shows up. With two such columns entries would return the
        // first one's table, and the texts of the other would never be seen.
        for (const Column &column : kColumns)
            count += column.language == language ? 1 : 0;
        // Japanese must have no column and the others one. A missing Turkish column gives 0 where
        // 1 is expected, a doubled Korean one gives 2, and a Japanese one gives 1 where 0 is
        // expected; each makes the check fail. The u suffixes keep the comparison with count
        // unsigned on both sides.
        if (count != (language == AppLanguage::ja ? 0u : 1u))
            return false;
    }
    // From here on entries can be trusted to find a table for each language in allCases but
    // Japanese, so an empty result means Japanese and not a forgotten column.
    return true;
}

// All three checks are evaluated by the compiler and leave nothing behind in the program. This one
// fails after a row is added without one of its languages, or after a new column is added whose
// member is still unset in the existing rows.
static_assert(everyRowComplete(), "an EditorStrings row lacks its key or a translation");
// Fails when a key is added that is already in kRows, even if the translations agree. The remedy
// is to use the existing row for both places; if they need different wording, the Japanese source
// texts have to differ, as “カラー” and “色” do.
static_assert(keysUnique(), "an EditorStrings key appears in two rows");
// Together with everyRowComplete this covers a new language from both sides: first this assertion
// demands its column, and once the column is there the other one demands its text in each row.
static_assert(everyLanguageOnce(), "every language but Japanese needs exactly one column");

using Table = std::array<L10nEntry, kRowCount>;

// Turns the rows, which keep all languages of a key together, into one table per language, which
// keeps all keys of a language together. A reader of one language then gets a contiguous list of
// pairs and never touches the other twelve. The Japanese key is repeated in each table, so a table
// can be used without kRows.
constexpr std::array<Table, kColumnCount> makeTables() {
    // Created at full size and then filled by assignment: there are exactly kColumnCount tables of
    // kRowCount entries, and the two loops assign each of them once, so no entry keeps its initial
    // value.
    std::array<Table, kColumnCount> tables{};
    // The index c is the position in kColumns and r the position in kRows. For c = 0 and r = 0 the
    // pair is “🔒 ロック” and “🔒 Locked”; for c = 4 and r = 0 it is the same key with “🔒 Gesperrt”,
    // because de stands fifth in the list. The same r therefore means the same key in every table.
    for (std::size_t c = 0; c < kColumnCount; ++c)
        for (std::size_t r = 0; r < kRowCount; ++r)
            tables[c][r] = {kRows[r].ja, kRows[r].*(kColumns[c].text)};
    // Returned by value, which costs nothing at run time: the one call initialises a constexpr
    // object and is carried out by the compiler.
    return tables;
}

// The finished tables, indexed by position in kColumns and then in kRows. Computed during
// compilation, they need no set-up at start-up and can be read even while other global objects are
// still being constructed. They live as long as the program and never change, which is what allows
// entries to hand out views of them, also to several threads at once.
constexpr std::array<Table, kColumnCount> kTables = makeTables();

} // namespace

// Returns the language's pairs as a view into kTables. Nothing is copied or allocated, the caller
// owns nothing, and the view stays valid for the rest of the program. The pairs come in the order
// of kRows, which is not sorted by key, so a binary search would need an index or a sorted copy
// first. For Japanese the result is empty: the key is already the text to show.
std::span<const L10nEntry> entries(AppLanguage language) {
    // A plain search through the columns, at most 13 comparisons. It does not use the language's
    // numeric value as an index, so the order of the enumeration and that of kColumns need not
    // match. The index found is valid for kTables because makeTables filled it in the order of the
    // same list.
    for (std::size_t c = 0; c < kColumnCount; ++c)
        if (kColumns[c].language == language)
            return kTables[c];
    // Reached for Japanese, and for a value that no column names. An empty span is a normal result
    // that a loop simply passes over, so callers need no special case for the source language.
    return {};
}

} // namespace pictavo::EditorStringsData
