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

struct Row {
    const char *ja; // the key
    const char *en;
    const char *ko;
    const char *zhHans;
    const char *zhHant;
    const char *de;
    const char *fr;
    const char *es;
    const char *ptBR;
    const char *ru;
    const char *it;
    const char *nl;
    const char *pl;
    const char *tr;
};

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
};

constexpr std::size_t kRowCount = std::size(kRows);

// The translated columns, one per language other than Japanese (whose texts are the keys).
struct Column {
    AppLanguage language;
    const char *Row::*text;
};

constexpr Column kColumns[] = {
    {AppLanguage::en, &Row::en},         {AppLanguage::ko, &Row::ko},
    {AppLanguage::zhHans, &Row::zhHans}, {AppLanguage::zhHant, &Row::zhHant},
    {AppLanguage::de, &Row::de},         {AppLanguage::fr, &Row::fr},
    {AppLanguage::es, &Row::es},         {AppLanguage::ptBR, &Row::ptBR},
    {AppLanguage::ru, &Row::ru},         {AppLanguage::it, &Row::it},
    {AppLanguage::nl, &Row::nl},         {AppLanguage::pl, &Row::pl},
    {AppLanguage::tr, &Row::tr},
};

constexpr std::size_t kColumnCount = std::size(kColumns);

constexpr bool isFilled(const char *text) {
    return text != nullptr && text[0] != '\0';
}

// Every row has its key and all of its translations.
constexpr bool everyRowComplete() {
    for (const Row &row : kRows) {
        if (!isFilled(row.ja))
            return false;
        for (const Column &column : kColumns)
            if (!isFilled(row.*(column.text)))
                return false;
    }
    return true;
}

constexpr std::uint64_t fnv1a(std::string_view text) {
    std::uint64_t hash = 14695981039346656037ull;
    for (char c : text)
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return hash;
}

// A repeated key would let one row silently replace another's translations. Keys are sorted by
// hash rather than by text: Japanese keys share long prefixes, and comparing them character by
// character in a sort costs too much at compile time once there are many rows.
constexpr bool keysUnique() {
    struct Keyed {
        std::uint64_t hash;
        std::string_view key;
    };
    std::array<Keyed, kRowCount> keys{};
    for (std::size_t i = 0; i < kRowCount; ++i)
        keys[i] = {fnv1a(kRows[i].ja), kRows[i].ja};
    std::sort(keys.begin(), keys.end(),
              [](const Keyed &a, const Keyed &b) { return a.hash < b.hash; });
    // Equal keys have equal hashes, so they meet within a run of equal hashes.
    for (std::size_t begin = 0; begin < kRowCount;) {
        std::size_t end = begin + 1;
        while (end < kRowCount && keys[end].hash == keys[begin].hash)
            ++end;
        for (std::size_t i = begin; i < end; ++i)
            for (std::size_t j = i + 1; j < end; ++j)
                if (keys[i].key == keys[j].key)
                    return false;
        begin = end;
    }
    return true;
}

// Each language except Japanese has exactly one column.
constexpr bool everyLanguageOnce() {
    for (AppLanguage language : AppLanguages::allCases) {
        std::size_t count = 0;
        for (const Column &column : kColumns)
            count += column.language == language ? 1 : 0;
        if (count != (language == AppLanguage::ja ? 0u : 1u))
            return false;
    }
    return true;
}

static_assert(everyRowComplete(), "an EditorStrings row lacks its key or a translation");
static_assert(keysUnique(), "an EditorStrings key appears in two rows");
static_assert(everyLanguageOnce(), "every language but Japanese needs exactly one column");

using Table = std::array<L10nEntry, kRowCount>;

constexpr std::array<Table, kColumnCount> makeTables() {
    std::array<Table, kColumnCount> tables{};
    for (std::size_t c = 0; c < kColumnCount; ++c)
        for (std::size_t r = 0; r < kRowCount; ++r)
            tables[c][r] = {kRows[r].ja, kRows[r].*(kColumns[c].text)};
    return tables;
}

constexpr std::array<Table, kColumnCount> kTables = makeTables();

} // namespace

std::span<const L10nEntry> entries(AppLanguage language) {
    for (std::size_t c = 0; c < kColumnCount; ++c)
        if (kColumns[c].language == language)
            return kTables[c];
    return {};
}

} // namespace pictavo::EditorStringsData
