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
