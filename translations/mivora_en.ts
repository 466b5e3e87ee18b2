<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ja">
<context>
    <name>AtomicFileWriter</name>
    <message>
        <source>ﾌｧｲﾙ名がありません</source>
        <translation>no file name</translation>
    </message>
    <message>
        <source>同じ名前のﾌｫﾙﾀﾞがあります: %1</source>
        <translation>a folder of the same name exists: %1</translation>
    </message>
    <message>
        <source>ﾌｫﾙﾀﾞがありません: %1</source>
        <translation>the folder does not exist: %1</translation>
    </message>
    <message>
        <source>ﾌｧｲﾙを作れません (%1)</source>
        <translation>cannot create the file (%1)</translation>
    </message>
    <message>
        <source>書き込みの途中で失敗しました (%1)</source>
        <translation>failed while writing (%1)</translation>
    </message>
    <message>
        <source>ﾌｧｲﾙを置き換えられません (%1)</source>
        <translation>cannot replace the file (%1)</translation>
    </message>
    <message>
        <source>ﾌｧｲﾙ名を付けられません (%1)</source>
        <translation>cannot give the file its name (%1)</translation>
    </message>
    <message>
        <source>ﾃﾞｨｽｸに空きがありません</source>
        <translation>no space left on the disk</translation>
    </message>
    <message>
        <source>使える容量の上限 (ｸｫｰﾀ) を超えました</source>
        <translation>over the disk quota</translation>
    </message>
    <message>
        <source>読み取り専用のﾃﾞｨｽｸです</source>
        <translation>the disk is read-only</translation>
    </message>
    <message>
        <source>書き込む権限がありません</source>
        <translation>no permission to write</translation>
    </message>
    <message>
        <source>ﾌｧｲﾙが大きすぎます</source>
        <translation>the file is too large</translation>
    </message>
</context>
<context>
    <name>BackgroundPage</name>
    <message>
        <source>背景色</source>
        <translation>Background color</translation>
    </message>
    <message>
        <source>白</source>
        <translation>White</translation>
    </message>
    <message>
        <source>黒</source>
        <translation>Black</translation>
    </message>
    <message>
        <source>その他（RGB値を直接指定）</source>
        <translation>Other (RGB values)</translation>
    </message>
    <message>
        <source>色の選択...</source>
        <translation>Choose Color...</translation>
    </message>
    <message>
        <source>出力画像をTVのセーフゾーンを考慮した範囲に収める</source>
        <translation>Keep the output inside the TV safe zone</translation>
    </message>
    <message>
        <source>セーフゾーンの割合(%)</source>
        <translation>Safe zone (%)</translation>
    </message>
    <message>
        <source>セーフゾーンの割合(％)</source>
        <translation>Safe zone (%)</translation>
    </message>
    <message>
        <source>［ポイント］</source>
        <translation>[Tip]</translation>
    </message>
    <message>
        <source>セーフゾーンを考慮すると，写真の周りに余白ができます。</source>
        <translation>With the safe zone, the photo gets a margin around it.</translation>
    </message>
    <message>
        <source>入力範囲：%1 ～ %2</source>
        <translation>Allowed range: %1 to %2</translation>
    </message>
</context>
<context>
    <name>BatchRun</name>
    <message>
        <source>変換対象ﾌｧｲﾙが見つかりませんでした!?</source>
        <translation>No files to convert were found!?</translation>
    </message>
    <message>
        <source>しばらくお待ちください。%1/%2...</source>
        <translation>Please wait. %1/%2...</translation>
    </message>
    <message>
        <source>保存先ﾌｫﾙﾀﾞが見つかりませんでした!?
%1</source>
        <translation>The target folder was not found!?
%1</translation>
    </message>
    <message>
        <source>読み込めません: ﾌｫﾙﾀﾞ名が UTF-8 でないため、中を変換できません</source>
        <translation>Cannot read: the folder name is not UTF-8, so nothing in it can be converted</translation>
    </message>
    <message>
        <source>読み込めません: ﾌｧｲﾙ名が UTF-8 でないため、開けません</source>
        <translation>Cannot read: the file name is not UTF-8, so the file cannot be opened</translation>
    </message>
</context>
<context>
    <name>BmpCodec</name>
    <message>
        <source>ﾌｧｲﾙを開けません (%1)</source>
        <translation>cannot open the file (%1)</translation>
    </message>
    <message>
        <source> (BMP は縮小しながら読めません)</source>
        <translation> (a BMP cannot be reduced while it is read)</translation>
    </message>
    <message>
        <source>BMPのﾍｯﾀﾞｰが壊れています</source>
        <translation>damaged BMP header</translation>
    </message>
    <message>
        <source>BMPのﾃﾞｰﾀを読めません</source>
        <translation>cannot read the BMP data</translation>
    </message>
    <message>
        <source>BMP ﾌｧｲﾙが途中で切れています</source>
        <translation>the BMP file ends early (cut short)</translation>
    </message>
</context>
<context>
    <name>CliFolders</name>
    <message>
        <source>変換元ﾌｫﾙﾀﾞがありません: %1</source>
        <translation>The source folder does not exist: %1</translation>
    </message>
    <message>
        <source>変換元ﾌｫﾙﾀﾞではありません (ﾌｧｲﾙです): %1</source>
        <translation>The source folder is a file, not a folder: %1</translation>
    </message>
    <message>
        <source>出力先ﾌｫﾙﾀﾞがありません: %1</source>
        <translation>The target folder does not exist: %1</translation>
    </message>
    <message>
        <source>出力先ﾌｫﾙﾀﾞではありません (ﾌｧｲﾙです): %1</source>
        <translation>The target folder is a file, not a folder: %1</translation>
    </message>
</context>
<context>
    <name>CliOptions</name>
    <message>
        <source>オプション %1 には値が必要です。</source>
        <translation>Option %1 needs a value.</translation>
    </message>
    <message>
        <source>--jobs には 1 から 1024 までの整数を指定してください: %1</source>
        <translation>--jobs takes a whole number from 1 to 1024: %1</translation>
    </message>
    <message>
        <source>--lang には ja か en を指定してください: %1</source>
        <translation>--lang takes ja or en: %1</translation>
    </message>
    <message>
        <source>不明なオプションです: %1</source>
        <translation>Unknown option: %1</translation>
    </message>
    <message>
        <source>プリセットファイル(.pro)を指定してください。</source>
        <translation>Give a preset file (.pro).</translation>
    </message>
    <message>
        <source>プリセットファイルは1つだけ指定してください: %1</source>
        <translation>Give only one preset file: %1</translation>
    </message>
    <message>
        <source>変換元ﾌｫﾙﾀﾞ。この実行に限り、プリセットの変換元ﾌｫﾙﾀﾞの代わりに使います。</source>
        <translation>Source folder; replaces the preset&apos;s source folder for this run only.</translation>
    </message>
    <message>
        <source>変換先ﾌｫﾙﾀﾞ。この実行に限り、プリセットの変換先ﾌｫﾙﾀﾞの代わりに使います。
ﾌｫﾙﾀﾞは作りません。無いときは何も変換せずに終了します (終了コード 2)。</source>
        <translation>Target folder; replaces the preset&apos;s target folder for this run only.
The folder is not created; when it is missing nothing is converted (exit status 2).</translation>
    </message>
    <message>
        <source>同時に変換するﾌｧｲﾙ数 (1〜1024)。既定はこの機械のｺｱ数です。
同じ出力名になるﾌｧｲﾙは常に一覧の順に処理するので、結果は N によらず同じです。</source>
        <translation>Files converted at once (1-1024). Default: the number of cores.
Files that share an output name are always handled in list order, so the
result is the same whatever N is.</translation>
    </message>
    <message>
        <source>何も変換せず、各ﾌｧｲﾙの出力先と、上書き禁止で変換されないか、
同名の後のﾌｧｲﾙに置き換えられるかを一覧表示します (--quiet でも表示します)。
読み込めないﾌｧｲﾙは調べないので、すべて変換できるものとして表示します。</source>
        <translation>Convert nothing; list each file&apos;s output name, whether the overwrite guard
would refuse it, and whether a later file of the same name would replace it
(shown even with --quiet). Files are not read, so all are listed as convertible.</translation>
    </message>
    <message>
        <source>失敗したﾌｧｲﾙだけを表示します (進行状況と集計は表示しません)。</source>
        <translation>Print only the files that failed (no progress, no totals).</translation>
    </message>
    <message>
        <source>表示の言語。既定は環境変数 MIVORA_LANG、無ければロケール (ja* は日本語)。</source>
        <translation>Language of the messages. Default: the MIVORA_LANG environment variable,
then the locale (Japanese for ja*, English otherwise).</translation>
    </message>
    <message>
        <source>この説明を表示します。</source>
        <translation>Print this description.</translation>
    </message>
    <message>
        <source>オプション %1 は値をとりません: %2</source>
        <translation>Option %1 takes no value: %2</translation>
    </message>
    <message>
        <source>オプション --%1 の値が空です。</source>
        <translation>The value of option --%1 is empty.</translation>
    </message>
    <message>
        <source>使い方: mivora-cli [オプション] プリセット.pro

プリセットの設定で、変換元ﾌｫﾙﾀﾞの JPEG・BMP ﾌｧｲﾙ (*.jpg, *.jpeg, *.bmp) と、新しい形式も読む
プリセット (ModernSources=1、標準設定.pro) では HEIC・HEIF・AVIF・WebP・PNG・TIFF・JPEG XL・RAW もすべて変換し、
変換先ﾌｫﾙﾀﾞにプリセットの形式 (JPEG、プログレッシブJPEG、BMP、TIFF、GIF、PNG、WebP、AVIF、JPEG XL) で
書き出します。画面版と同じ変換を行います。ﾌｫﾙﾀﾞは開きません。
ﾌﾚｰﾑ画像はこのﾌﾟﾛｸﾞﾗﾑのﾌｫﾙﾀﾞにある Frame ﾌｫﾙﾀﾞから読みます。

オプション:
</source>
        <translation>Usage: mivora-cli [options] PRESET.pro

Converts every JPEG and BMP file (*.jpg, *.jpeg, *.bmp) of the preset&apos;s source folder, and with
a preset that reads the newer formats (ModernSources=1, as the default preset does) every HEIC,
HEIF, AVIF, WebP, PNG, TIFF, JPEG XL and camera RAW file too, with the preset&apos;s settings, and
writes the results to its target folder in the preset&apos;s format (JPEG, progressive JPEG, BMP,
TIFF, GIF, PNG, WebP, AVIF or JPEG XL), exactly as the window does. It opens no folder. Frame pictures are read from the Frame
folder of the program folder.

Options:
</translation>
    </message>
    <message>
        <source>  --             これより後はすべてプリセットファイル名として扱います (&quot;-&quot; で始まる名前用)。

表示: 端末では進行状況バー (処理済み数/総数と処理中のﾌｧｲﾙ名)、それ以外では1ﾌｧｲﾙ1行。
最後に、変換した数、上書き禁止で変換しなかった数、失敗した数と、失敗した各ﾌｧｲﾙの名前と理由を表示します。
Ctrl+C を押すと、処理中のﾌｧｲﾙを書き終えてから止まります (もう一度押すと即座に終了します)。
SIGTERM (timeout, Slurm, systemd) でも同じように止まります。

終了コード:
  0    失敗したﾌｧｲﾙがない (変換対象ﾌｧｲﾙが無い場合も含む)
  1    変換できなかったﾌｧｲﾙが1つ以上ある
  2    コマンドラインの誤り、プリセットを読み込めない (エラーコードを表示します)、
       または変換元・変換先ﾌｫﾙﾀﾞが無い
  130  Ctrl+C で中断した
  143  SIGTERM で中断した

例:
  mivora-cli --input ~/写真/旅行 --output ~/写真/小さく 標準設定.pro
</source>
        <translation>  --             Treat everything after it as the preset file name (for names starting with &quot;-&quot;).

Output: on a terminal a progress bar (files done/total and the current file name), otherwise
one line per file. At the end: how many files were converted, refused by the overwrite guard
and failed, with the name and reason of each failure.
Ctrl+C stops after the files in progress are written (press it again to quit at once).
SIGTERM (timeout, Slurm, systemd) stops the same way.

Exit status:
  0    no file failed (an empty source folder included)
  1    at least one file could not be converted
  2    a command line error, a preset that cannot be loaded (its error code is printed),
       or a missing source or target folder
  130  interrupted with Ctrl+C
  143  stopped by SIGTERM

Example:
  mivora-cli --input ~/Pictures/trip --output ~/Pictures/small 標準設定.pro
</translation>
    </message>
    <message>
        <source>変換元の一覧を N 個に分けた K 番目 (1〜N) だけを変換します。分け方は出力名で決まり、
同じ出力名になるﾌｧｲﾙは必ず同じ組に入るので、K=1〜N の実行を合わせると
1回の実行と同じ結果になります (複数の機械や GNU parallel、Slurm で分担する用)。</source>
        <translation>Converts only the K-th (1..N) of N shares of the source list. The share follows the output
name, so files that share an output name are always in the same share, and the runs for
K = 1..N together give exactly one run&apos;s result (to split the work over machines, GNU parallel, Slurm).</translation>
    </message>
    <message>
        <source>--shard には K/N (1 ≦ K ≦ N ≦ 100000 の整数) を指定してください: %1</source>
        <translation>--shard takes K/N (whole numbers, 1 ≤ K ≤ N ≤ 100000): %1</translation>
    </message>
</context>
<context>
    <name>CliPreset</name>
    <message>
        <source>プリセットファイルが見つかりません: %1</source>
        <translation>Preset file not found: %1</translation>
    </message>
    <message>
        <source>プリセットファイルを読み込めません: %1</source>
        <translation>Cannot read the preset file: %1</translation>
    </message>
    <message>
        <source>プリセットを読み込めませんでした (エラーコード %1): %2</source>
        <translation>Could not load the preset (error code %1): %2</translation>
    </message>
    <message>
        <source> (%1 がありません)</source>
        <translation> (%1 is missing)</translation>
    </message>
    <message>
        <source> (%1 の値「%2」)</source>
        <translation> (%1 has the value &quot;%2&quot;)</translation>
    </message>
</context>
<context>
    <name>CliReporter</name>
    <message>
        <source>読み込めません</source>
        <translation>cannot be read</translation>
    </message>
    <message>
        <source>画像を作成できません</source>
        <translation>cannot make the picture</translation>
    </message>
    <message>
        <source>書き込めません</source>
        <translation>cannot be written</translation>
    </message>
    <message>
        <source>同名のﾌｧｲﾙがあります</source>
        <translation>a file of the same name exists</translation>
    </message>
    <message>
        <source>: 上書き禁止のため変換しませんでした (%1)
</source>
        <translation>: not converted, overwriting is off (%1)
</translation>
    </message>
    <message>
        <source>: 失敗 (%1)
</source>
        <translation>: failed (%1)
</translation>
    </message>
    <message>
        <source>中断しました: %1 ﾌｧｲﾙ中 %2 ﾌｧｲﾙを処理しました。
</source>
        <translation>Interrupted: %2 of %1 files were handled.
</translation>
    </message>
    <message>
        <source>変換: %1 ﾌｧｲﾙ
</source>
        <translation>Converted: %1 files
</translation>
    </message>
    <message>
        <source>上書き禁止で変換せず: %1 ﾌｧｲﾙ
</source>
        <translation>Not converted, overwriting is off: %1 files
</translation>
    </message>
    <message>
        <source>失敗: %1 ﾌｧｲﾙ
</source>
        <translation>Failed: %1 files
</translation>
    </message>
    <message>
        <source>失敗: </source>
        <translation>Failed: </translation>
    </message>
    <message>
        <source>出力先: %1
</source>
        <translation>Target folder: %1
</translation>
    </message>
    <message>
        <source>変換はしません (--dry-run)。出力先: %1
</source>
        <translation>Nothing is converted (--dry-run). Target folder: %1
</translation>
    </message>
    <message>
        <source>  (先の %1 の出力を置き換えます)</source>
        <translation>  (replaces the output of %1 before it)</translation>
    </message>
    <message>
        <source>  (既存のﾌｧｲﾙを置き換えます)</source>
        <translation>  (replaces an existing file)</translation>
    </message>
    <message>
        <source>  [上書き禁止: 既にあるため変換しません]</source>
        <translation>  [overwriting is off: not converted, the file exists]</translation>
    </message>
    <message>
        <source>  [上書き禁止: 先の %1 が書き出すため変換しません]</source>
        <translation>  [overwriting is off: not converted, %1 before it writes this name]</translation>
    </message>
    <message>
        <source>  [後の %1 に置き換えられます]</source>
        <translation>  [replaced by %1 after it]</translation>
    </message>
    <message>
        <source>  [出力形式が不明なため書き出せません]</source>
        <translation>  [cannot be written: unknown output format]</translation>
    </message>
    <message>
        <source>%1 ﾌｧｲﾙ中 %2 ﾌｧｲﾙが出力として残ります。
</source>
        <translation>%2 of %1 files remain as output.
</translation>
    </message>
    <message>
        <source>読み込む種類: %1
</source>
        <translation>Kinds read: %1
</translation>
    </message>
    <message>
        <source>%1 (%2 ﾌｧｲﾙ)
</source>
        <translation>%1 (%2 files)
</translation>
    </message>
</context>
<context>
    <name>ConvertFile</name>
    <message>
        <source>ｼｬｰﾌﾟにできません</source>
        <translation>cannot sharpen</translation>
    </message>
    <message>
        <source>日付を入れられません</source>
        <translation>cannot add the date stamp</translation>
    </message>
    <message>
        <source>JPEG でも BMP でもありません</source>
        <translation>neither JPEG nor BMP</translation>
    </message>
    <message>
        <source>読み込めません</source>
        <translation>cannot be read</translation>
    </message>
    <message>
        <source>画像を作成できません</source>
        <translation>cannot make the picture</translation>
    </message>
    <message>
        <source>同名のファイルがあります</source>
        <translation>a file of the same name exists</translation>
    </message>
    <message>
        <source>書き込めません</source>
        <translation>cannot be written</translation>
    </message>
    <message>
        <source>書き込めません: 変換元の写真を置き換えるため書き出しません: %1</source>
        <translation>Cannot write: not written, as it would replace a source photo: %1</translation>
    </message>
</context>
<context>
    <name>DateStampPage</name>
    <message>
        <source>出力写真に日付や時間を付加する</source>
        <translation>Stamp the date and time on the output photos</translation>
    </message>
    <message>
        <source>書式を選択して下さい。</source>
        <translation>Choose a format.</translation>
    </message>
    <message>
        <source>フォントの選択...</source>
        <translation>Choose Font...</translation>
    </message>
    <message>
        <source>ＭＳゴシック，標準，9pt</source>
        <translation>ＭＳゴシック, Regular, 9pt</translation>
    </message>
    <message>
        <source>文字色の選択...</source>
        <translation>Choose Text Color...</translation>
    </message>
    <message>
        <source>サンプル</source>
        <translation>Sample</translation>
    </message>
    <message>
        <source>左右方向位置揃え</source>
        <translation>Horizontal alignment</translation>
    </message>
    <message>
        <source>左端揃え</source>
        <translation>Left</translation>
    </message>
    <message>
        <source>中央揃え</source>
        <translation>Center</translation>
    </message>
    <message>
        <source>右端揃え</source>
        <translation>Right</translation>
    </message>
    <message>
        <source>上下方向位置揃え</source>
        <translation>Vertical alignment</translation>
    </message>
    <message>
        <source>上端揃え</source>
        <translation>Top</translation>
    </message>
    <message>
        <source>下端揃え</source>
        <translation>Bottom</translation>
    </message>
    <message>
        <source>画像端からの余白(pixel)</source>
        <translation>Margin from the edges (pixels)</translation>
    </message>
    <message>
        <source>左右</source>
        <translation>Sides</translation>
    </message>
    <message>
        <source>上下</source>
        <translation>Top, bottom</translation>
    </message>
</context>
<context>
    <name>ExtensionsPage</name>
    <message>
        <source>変換元の画像</source>
        <translation>Source pictures</translation>
    </message>
    <message>
        <source>HEIC・HEIF・AVIF・WebP・PNG・TIFF・JPEG XL も変換し、色を sRGB に合わせる</source>
        <translation>Also convert HEIC, HEIF, AVIF, WebP, PNG, TIFF and JPEG XL, with colors brought to sRGB</translation>
    </message>
    <message>
        <source>※スマートフォンの写真 (HEIC)、Web の画像 (AVIF・WebP)、スクリーンショット (PNG)、スキャン画像 (TIFF) も読み込みます。埋め込まれた ICC プロファイル (Display P3、Adobe RGB など) の色は sRGB に変換し、透明な部分は背景色で塗ります。</source>
        <translation>* Reads phone photos (HEIC), web pictures (AVIF, WebP), screenshots (PNG) and scans (TIFF) as well. Colors with an embedded ICC profile (Display P3, Adobe RGB, ...) are converted to sRGB; transparent parts are painted in the background color.</translation>
    </message>
    <message>
        <source>Exif(BMP以外)</source>
        <translation>Exif (all but BMP)</translation>
    </message>
    <message>
        <source>サブﾌｫﾙﾀﾞも変換し、変換先に同じﾌｫﾙﾀﾞ構成で書き出す</source>
        <translation>Also convert subfolders, written to the same folders under the target folder</translation>
    </message>
    <message>
        <source>大きさの決め方</source>
        <translation>Output size</translation>
    </message>
    <message>
        <source>「出力画像形式」の幅×高さに合わせる</source>
        <translation>Width × height of the Output Format page</translation>
    </message>
    <message>
        <source>長辺の長さを指定する</source>
        <translation>Long side</translation>
    </message>
    <message>
        <source>短辺の長さを指定する</source>
        <translation>Short side</translation>
    </message>
    <message>
        <source>辺の長さ(ﾋﾟｸｾﾙ)</source>
        <translation>Side length (pixels)</translation>
    </message>
    <message>
        <source>拡大しない (小さい写真は拡大せず、枠の中央に置くか元の大きさのまま書き出す)</source>
        <translation>Never enlarge (a smaller photo is centered unscaled in the box, or kept at its own size)</translation>
    </message>
    <message>
        <source>出力ﾌｧｲﾙ名</source>
        <translation>Output file names</translation>
    </message>
    <message>
        <source>名前の形式</source>
        <translation>Name pattern</translation>
    </message>
    <message>
        <source>{title} 元のﾌｧｲﾙ名、{date} 撮影日 (yyyymmdd)、{date:gggee年mm月dd日} 日付の書式を指定、{counter:4} 4桁の連番、{folder} 元のサブﾌｫﾙﾀﾞ名。ﾌｧｲﾙ名に使えない文字は _ にします。</source>
        <translation>{title} source name, {date} shooting date (yyyymmdd), {date:yyyy-mm-dd} date in a pattern of your own, {counter:4} 4-digit counter, {folder} source subfolder. Characters a file name cannot hold become _.</translation>
    </message>
    <message>
        <source>同名のﾌｧｲﾙがあるときは番号を付けて別名で書き出す (name_2.jpg)</source>
        <translation>When the name is taken, add a number instead (name_2.jpg)</translation>
    </message>
    <message>
        <source>Web 向けの出力形式</source>
        <translation>Web output formats</translation>
    </message>
    <message>
        <source>WebP (.webp)</source>
        <translation>WebP (.webp)</translation>
    </message>
    <message>
        <source>AVIF (.avif)</source>
        <translation>AVIF (.avif)</translation>
    </message>
    <message>
        <source>※選ぶと「出力画像形式」ページの形式の代わりにこの形式で保存します。品質は JPEG の圧縮品質係数、色差の間引きは JPEG の設定に従います (AVIF は 4:4:4 以外を 4:2:0 にします)。</source>
        <translation>* When chosen, pictures are saved in this format instead of the one on the Output Format page. The quality is the JPEG quality, and the chroma subsampling follows the JPEG setting (AVIF uses 4:2:0 for anything but 4:4:4).</translation>
    </message>
    <message>
        <source>WebP をロスレス (劣化なし) で保存する</source>
        <translation>Save WebP lossless (no quality loss)</translation>
    </message>
    <message>
        <source>AVIF の速さ (0 小さい～9 速い)</source>
        <translation>AVIF speed (0 smallest to 9 fastest)</translation>
    </message>
    <message>
        <source>撮影情報 (Exif)</source>
        <translation>Shooting information (Exif)</translation>
    </message>
    <message>
        <source>付けない</source>
        <translation>Do not keep</translation>
    </message>
    <message>
        <source>撮影情報を残す（位置情報は削除）</source>
        <translation>Keep shooting information (remove location)</translation>
    </message>
    <message>
        <source>すべて残す</source>
        <translation>Keep everything</translation>
    </message>
    <message>
        <source>※撮影日時やカメラなど元写真の Exif を JPEG・PNG・TIFF・WebP・AVIF・JPEG XL に残します (BMP と GIF には付けられません)。向きは正立、画素数は出力の大きさに直し、サムネイルは除き、色は sRGB と記します。位置情報を削除すると GPS の項目はすべて除かれます。</source>
        <translation>* Keeps the source photo's Exif (shooting date, camera...) in JPEG, PNG, TIFF, WebP, AVIF and JPEG XL (BMP and GIF cannot hold it). The orientation is set upright, the pixel size to the output's, the thumbnail is removed and the colors are marked sRGB. Removing the location drops every GPS entry.</translation>
    </message>
    <message>
        <source>JPEG XL (.jxl)</source>
        <translation>JPEG XL (.jxl)</translation>
    </message>
    <message>
        <source>JPEG XL の圧縮の手間 (1 速い～9 小さい)</source>
        <translation>JPEG XL effort (1 fastest to 9 smallest)</translation>
    </message>
    <message>
        <source>JPEG XL をロスレス (劣化なし) で保存する</source>
        <translation>Save JPEG XL lossless (no loss)</translation>
    </message>
    <message>
        <source>JPEG は元のﾃﾞｰﾀのまま JPEG XL にする (無劣化変換)</source>
        <translation>Keep JPEGs as their own data in JPEG XL (lossless recompression)</translation>
    </message>
    <message>
        <source>※元の JPEG と同じ大きさで、日付・枠・輪郭強調・セーフゾーンのないときに使え、djxl で元と同じ JPEG に戻せます (Exif なども元のまま残ります)。使えないﾌｧｲﾙは画素から変換し、変換の終わりにその旨を表示します。</source>
        <translation>* Applies when the output has the JPEG&apos;s own size and no date, frame, sharpening or safe zone; djxl then gives back the identical JPEG (its Exif and other data are kept as they are). Files it cannot apply to are converted from their pixels, and the end of the run says so.</translation>
    </message>
    <message>
        <source>%1ため</source>
        <translation>the run will %1</translation>
    </message>
    <message>
        <source>カメラの RAW は、出力の大きさ以上なら埋め込みの JPEG を使う</source>
        <translation>For camera RAWs, use the embedded JPEG when it is at least the output size</translation>
    </message>
    <message>
        <source>※RAW (DNG・CR2・CR3・NEF・ARW・RAF・ORF・RW2・PEF・SRW) はカメラのﾎﾜｲﾄﾊﾞﾗﾝｽで現像します。埋め込みの JPEG を使うとずっと速く、カメラが仕上げた色になります。</source>
        <translation>* RAWs (DNG, CR2, CR3, NEF, ARW, RAF, ORF, RW2, PEF, SRW) are developed with the camera&apos;s white balance. The embedded JPEG is much faster and has the colours the camera gave it.</translation>
    </message>
</context>
<context>
    <name>FailureReason</name>
    <message>
        <source>大きすぎます: %1×%2 画素は上限の %3 を超えます</source>
        <translation>too large: %1×%2 pixels exceed the limit of %3</translation>
    </message>
    <message>
        <source>ﾒﾓﾘが足りません (%1×%2 画素)</source>
        <translation>out of memory (%1×%2 pixels)</translation>
    </message>
    <message>
        <source>ﾌｧｲﾙがありません</source>
        <translation>the file does not exist</translation>
    </message>
    <message>
        <source>ﾌｧｲﾙを開けません (%1)</source>
        <translation>cannot open the file (%1)</translation>
    </message>
    <message>
        <source>名前付きﾊﾟｲﾌﾟ (FIFO)</source>
        <translation>a named pipe (FIFO)</translation>
    </message>
    <message>
        <source>ﾃﾞﾊﾞｲｽ</source>
        <translation>a device</translation>
    </message>
    <message>
        <source>ｿｹｯﾄ</source>
        <translation>a socket</translation>
    </message>
    <message>
        <source>特殊なﾌｧｲﾙ</source>
        <translation>a special file</translation>
    </message>
    <message>
        <source>通常のﾌｧｲﾙではありません (%1)</source>
        <translation>not a regular file (%1)</translation>
    </message>
</context>
<context>
    <name>FontSample</name>
    <message>
        <source>標準</source>
        <translation>Regular</translation>
    </message>
    <message>
        <source>太字 斜体</source>
        <translation>Bold Italic</translation>
    </message>
    <message>
        <source>太字</source>
        <translation>Bold</translation>
    </message>
    <message>
        <source>斜体</source>
        <translation>Italic</translation>
    </message>
    <message>
        <source>%1，%2，%3pt</source>
        <extracomment>name, style, size in points</extracomment>
        <translation>%1, %2, %3pt</translation>
    </message>
</context>
<context>
    <name>FrameFile</name>
    <message>
        <source>ﾌﾚｰﾑ画像が選ばれていません</source>
        <translation>no frame picture is chosen</translation>
    </message>
    <message>
        <source>ﾌﾚｰﾑ画像 %1</source>
        <translation>frame picture %1</translation>
    </message>
</context>
<context>
    <name>FramePage</name>
    <message>
        <source>フレーム画像と合成する</source>
        <translation>Combine with a frame picture</translation>
    </message>
    <message>
        <source>フレーム画像の選択...</source>
        <translation>Frame picture:</translation>
    </message>
    <message>
        <source>不透明度(%)</source>
        <translation>Opacity (%)</translation>
    </message>
    <message>
        <source>透明化する色の指定</source>
        <translation>Transparent color</translation>
    </message>
    <message>
        <source>色の指定...</source>
        <translation>Choose Color...</translation>
    </message>
    <message>
        <source>出力画像サイズをフレーム画像に合わせる</source>
        <translation>Make the output the size of the frame picture</translation>
    </message>
</context>
<context>
    <name>GifCodec</name>
    <message>
        <source>%1×%2 ﾋﾟｸｾﾙは GIF の上限 (幅も高さも 65535 ﾋﾟｸｾﾙまで) を超えます</source>
        <translation>%1×%2 pixels exceed GIF&apos;s limit (at most 65535 pixels wide and high)</translation>
    </message>
</context>
<context>
    <name>HeifDecoder</name>
    <message>
        <source>ﾒﾓﾘが足りません</source>
        <translation>out of memory</translation>
    </message>
    <message>
        <source>大きすぎます (上限 1 GiB)</source>
        <translation>too large (the limit is 1 GiB)</translation>
    </message>
    <message>
        <source>復号結果の形式が想定外です</source>
        <translation>unexpected decoded layout</translation>
    </message>
    <message>
        <source>ﾀｲﾙ %1 のﾃﾞｰﾀが壊れています</source>
        <translation>the data of tile %1 is damaged</translation>
    </message>
    <message>
        <source>ﾀｲﾙ %1 の色深度が想定外です</source>
        <translation>tile %1 has an unexpected bit depth</translation>
    </message>
    <message>
        <source>ﾀｲﾙ %1: %2</source>
        <translation>tile %1: %2</translation>
    </message>
    <message>
        <source>ﾀｲﾙ %1 の大きさが宣言と違います</source>
        <translation>tile %1 is not the size its header declares</translation>
    </message>
</context>
<context>
    <name>IccConverter</name>
    <message>
        <source>色ﾌﾟﾛﾌｧｲﾙが壊れています</source>
        <translation>the colour profile is damaged</translation>
    </message>
    <message>
        <source>色ﾌﾟﾛﾌｧｲﾙ「%1」は RGB の写真に合いません (%2)</source>
        <translation>the colour profile “%1” does not fit an RGB photo (%2)</translation>
    </message>
    <message>
        <source>色ﾌﾟﾛﾌｧｲﾙ「%1」から sRGB への変換を lcms2 が作れません</source>
        <translation>lcms2 cannot build a conversion from the colour profile “%1” to sRGB</translation>
    </message>
</context>
<context>
    <name>RawDecoder</name>
    <message>
        <source>RAW を読めません (%1)</source>
        <translation>cannot read the RAW (%1)</translation>
    </message>
    <message>
        <source>RAW のﾃﾞｰﾀが壊れています (位置 %1)</source>
        <translation>the RAW data is damaged (at offset %1)</translation>
    </message>
    <message>
        <source>復号結果の形式が想定外です</source>
        <translation>unexpected decoded layout</translation>
    </message>
</context>
<context>
    <name>ImageKit</name>
    <message>
        <source>大きさが不正です (%1×%2)</source>
        <translation>invalid size (%1×%2)</translation>
    </message>
    <message>
        <source>画像がありません (ﾊﾝﾄﾞﾙ %1)</source>
        <translation>no picture (handle %1)</translation>
    </message>
    <message>
        <source>色が 0〜255 の外です (%1, %2, %3)</source>
        <translation>color outside 0-255 (%1, %2, %3)</translation>
    </message>
    <message>
        <source>%1 に変換できません</source>
        <translation>cannot convert to %1</translation>
    </message>
    <message>
        <source>ﾒﾓﾘが足りません</source>
        <translation>out of memory</translation>
    </message>
    <message>
        <source>切り抜く範囲 (%1, %2)-(%3, %4) が %5×%6 の画像の外です</source>
        <translation>the crop (%1, %2)-(%3, %4) is outside the %5×%6 picture</translation>
    </message>
    <message>
        <source>不透明度 %1 が 0〜255 の外です</source>
        <translation>opacity %1 outside 0-255</translation>
    </message>
    <message>
        <source>256 色に減らせません</source>
        <translation>cannot reduce to 256 colors</translation>
    </message>
    <message>
        <source>ｼｬｰﾌﾟの強さ %1 が 0〜255 の外です</source>
        <translation>sharpening strength %1 outside 0-255</translation>
    </message>
    <message>
        <source>文字を描けません (QGuiApplication がありません)</source>
        <translation>cannot draw text (no QGuiApplication)</translation>
    </message>
    <message>
        <source>文字を描けません</source>
        <translation>cannot draw text</translation>
    </message>
    <message>
        <source>画像がありません</source>
        <translation>no picture</translation>
    </message>
    <message>
        <source>ﾌｧｲﾙを開けません (%1)</source>
        <translation>cannot open the file (%1)</translation>
    </message>
    <message>
        <source>ﾌｧｲﾙが空です</source>
        <translation>the file is empty</translation>
    </message>
    <message>
        <source>読める画像形式ではありません</source>
        <translation>not a picture format that can be read</translation>
    </message>
    <message>
        <source>画像を復号できません</source>
        <translation>cannot decode the picture</translation>
    </message>
    <message>
        <source>AVIF に変換できません (%1)</source>
        <translation>cannot convert to AVIF (%1)</translation>
    </message>
    <message>
        <source>同じ名前のﾌｧｲﾙがあります</source>
        <translation>a file of the same name exists</translation>
    </message>
    <message>
        <source>WebP に変換できません (%1)</source>
        <translation>cannot convert to WebP (%1)</translation>
    </message>
    <message>
        <source>GIF に変換できません (%1)</source>
        <translation>cannot convert to GIF (%1)</translation>
    </message>
    <message>
        <source>JPEG XL に変換できません (%1)</source>
        <translation>cannot convert to JPEG XL (%1)</translation>
    </message>
</context>
<context>
    <name>JpegCodec</name>
    <message>
        <source>ﾌｧｲﾙが空です</source>
        <translation>the file is empty</translation>
    </message>
    <message>
        <source>JPEG ではありません (%1)</source>
        <translation>not a JPEG (%1)</translation>
    </message>
    <message>
        <source>JPEGのﾍｯﾀﾞｰが壊れています (%1)</source>
        <translation>damaged JPEG header (%1)</translation>
    </message>
    <message>
        <source>展開に要るﾒﾓﾘが上限の %1 を超えます (%2)</source>
        <translation>decoding needs more memory than the limit of %1 (%2)</translation>
    </message>
    <message>
        <source>JPEGのﾃﾞｰﾀが壊れています (%1)</source>
        <translation>damaged JPEG data (%1)</translation>
    </message>
    <message>
        <source>JPEG ﾌｧｲﾙが途中で切れています</source>
        <translation>the JPEG file ends early (cut short)</translation>
    </message>
</context>
<context>
    <name>OtherPage</name>
    <message>
        <source>その他の処理</source>
        <translation>Other processing</translation>
    </message>
    <message>
        <source>画像の拡大縮小時に補間処理を行う</source>
        <translation>Interpolate when scaling pictures</translation>
    </message>
    <message>
        <source>拡大縮小後の画像に対して「輪郭強調」処理を行う</source>
        <translation>Sharpen the picture after scaling</translation>
    </message>
    <message>
        <source>輪郭強調の度合い（0～100）</source>
        <translation>Sharpening strength (0-100)</translation>
    </message>
    <message>
        <source>※補間処理を有効にすると，拡大時は線形補間，縮小時は平均化する</source>
        <translation>* With interpolation, enlarging interpolates linearly and reducing averages.</translation>
    </message>
    <message>
        <source>【輪郭強調の度合いを強くした出力画像についての補足説明】</source>
        <translation>[About output pictures with strong sharpening]</translation>
    </message>
    <message>
        <source>1.画像縮小時のボヤけた感じを軽減する効果があります</source>
        <translation>1. It lessens the blur of reduced pictures.</translation>
    </message>
    <message>
        <source>2.TV出力用に使用する場合，ちらつき（インターラインフリッカ現象）が発生しやすくなります</source>
        <translation>2. On a TV, flicker (interline flicker) becomes more likely.</translation>
    </message>
</context>
<context>
    <name>OutputWriter</name>
    <message>
        <source>出力形式が不明です</source>
        <translation>unknown output format</translation>
    </message>
    <message>
        <source>画像がありません</source>
        <translation>no picture</translation>
    </message>
    <message>
        <source>出力先ﾌｫﾙﾀﾞがありません: %1</source>
        <translation>the target folder does not exist: %1</translation>
    </message>
    <message>
        <source>出力先ﾌｫﾙﾀﾞを作れません: %1</source>
        <translation>cannot make the target folder: %1</translation>
    </message>
</context>
<context>
    <name>PngDecoder</name>
    <message>
        <source>大きすぎます (上限 1 GiB)</source>
        <translation>too large (the limit is 1 GiB)</translation>
    </message>
    <message>
        <source>行の並びが想定外です</source>
        <translation>unexpected row layout</translation>
    </message>
    <message>
        <source>ﾁｬﾝｸがﾌｧｲﾙより長くなっています (途中で切れているか壊れています)</source>
        <translation>a chunk is longer than the file (truncated or corrupt)</translation>
    </message>
    <message>
        <source>PNG として読めません</source>
        <translation>not a readable PNG</translation>
    </message>
</context>
<context>
    <name>PresetCommands</name>
    <message>
        <source>設定ﾃﾞｰﾀ(*.pro)|*.pro</source>
        <translation>Preset (*.pro)|*.pro</translation>
    </message>
    <message>
        <source>お問い合わせの際は，上記ｴﾗｰﾒｯｾｰｼﾞおよびｴﾗｰｺｰﾄﾞをお知らせください。</source>
        <translation>When you ask for help, please quote the error message and error code above.</translation>
    </message>
    <message>
        <source>設定値の読込...</source>
        <translation>Open Preset...</translation>
    </message>
    <message>
        <source>設定ﾃﾞｰﾀ読み込みｴﾗｰ</source>
        <translation>Preset Read Error</translation>
    </message>
    <message>
        <source>設定値の保存...</source>
        <translation>Save Preset...</translation>
    </message>
    <message>
        <source>設定ﾃﾞｰﾀ書き込みｴﾗｰ</source>
        <translation>Preset Write Error</translation>
    </message>
    <message>
        <source>%1）</source>
        <extracomment>the error number in the messages below, with the bracket that closes them</extracomment>
        <translation>%1)</translation>
    </message>
    <message>
        <source>指定された設定ﾃﾞｰﾀの読み込みができませんでした。（ｴﾗｰｺｰﾄﾞ ： %1</source>
        <extracomment>%1 is the error number with its closing bracket</extracomment>
        <translation>The chosen preset could not be read. (Error code: %1</translation>
    </message>
    <message>
        <source>設定ﾃﾞｰﾀﾌｧｲﾙを作成することができませんでした。（ｴﾗｰｺｰﾄﾞ ： %1</source>
        <extracomment>%1 is the error number with its closing bracket</extracomment>
        <translation>The preset file could not be created. (Error code: %1</translation>
    </message>
    <message>
        <source>「%1」(%2)</source>
        <translation>“%1” (%2)</translation>
    </message>
    <message>
        <source>改行は設定ﾃﾞｰﾀに保存できません。</source>
        <translation>A line break cannot be saved in a preset.</translation>
    </message>
    <message>
        <source>%1 は設定ﾃﾞｰﾀに保存できない文字です。</source>
        <translation>%1 cannot be saved in a preset.</translation>
    </message>
    <message>
        <source>%1 は設定ﾃﾞｰﾀに保存すると %2 に変わります。</source>
        <translation>%1 becomes %2 when saved in a preset.</translation>
    </message>
    <message>
        <source>ﾌｧｲﾙ：%1
ｷｰ：%2 (ありません)</source>
        <translation>File: %1
Key: %2 (missing)</translation>
    </message>
    <message>
        <source>ﾌｧｲﾙ：%1
ｷｰ：%2
値：「%3」</source>
        <translation>File: %1
Key: %2
Value: &quot;%3&quot;</translation>
    </message>
</context>
<context>
    <name>PreviewJob</name>
    <message>
        <source>プレビュー用の一時フォルダを作れません</source>
        <translation>No scratch folder for the preview can be made</translation>
    </message>
</context>
<context>
    <name>PreviewWindow</name>
    <message>
        <source>%1 × %2 px</source>
        <translation>%1 × %2 px</translation>
    </message>
    <message>
        <source>、%1（%2 バイト）</source>
        <translation>, %1 (%2 bytes)</translation>
    </message>
    <message>
        <source>プレビュー - Mivora</source>
        <translation>Preview - Mivora</translation>
    </message>
    <message>
        <source>写真(&amp;P)</source>
        <translation>&amp;Photo</translation>
    </message>
    <message>
        <source>更新中…</source>
        <translation>Updating…</translation>
    </message>
    <message>
        <source>元の写真</source>
        <translation>Original photo</translation>
    </message>
    <message>
        <source>変換後（保存はされません）</source>
        <translation>Converted (not saved)</translation>
    </message>
    <message>
        <source>変換元フォルダを指定してください。</source>
        <translation>Choose a source folder.</translation>
    </message>
    <message>
        <source>変換元フォルダがありません：%1</source>
        <translation>The source folder does not exist: %1</translation>
    </message>
    <message>
        <source>変換元フォルダに変換できる写真がありません。</source>
        <translation>The source folder holds no photos to convert.</translation>
    </message>
    <message>
        <source>%1 を変換できません。%2</source>
        <translation>%1 cannot be converted. %2</translation>
    </message>
    <message>
        <source>等倍(&amp;Z)</source>
        <translation>&amp;Zoom 100%</translation>
    </message>
    <message>
        <source>全体表示と等倍 (100 %) 表示を切り替えます。写真のｸﾘｯｸや Z ｷｰでも切り替わり、等倍ではﾄﾞﾗｯｸﾞで動かせます。</source>
        <translation>Switches between the whole picture and 100 %. A click on a picture or the Z key switches too; at 100 % drag to move around.</translation>
    </message>
    <message>
        <source>保存名：%1（同名のﾌｧｲﾙを置き換えます）</source>
        <translation>Saved as: %1 (replaces the file of that name)</translation>
    </message>
    <message>
        <source>保存名：%1（同名のﾌｧｲﾙがあるため番号を付けます）</source>
        <translation>Saved as: %1 (numbered: the name is taken)</translation>
    </message>
    <message>
        <source>保存名：%1（同名のﾌｧｲﾙがあるため上書禁止で保存されません）</source>
        <translation>Saved as: %1 (not saved: a file of that name exists and overwriting is off)</translation>
    </message>
    <message>
        <source>保存名：%1</source>
        <translation>Saved as: %1</translation>
    </message>
</context>
<context>
    <name>ProgramFolder</name>
    <message>
        <source>ﾕｰｻﾞｰのﾌﾟﾛｸﾞﾗﾑﾌｫﾙﾀﾞ %1 を使えません: %2
付属の標準設定で起動します。プリセットや画面の位置は保存できません。</source>
        <translation>Cannot use your program folder %1: %2
Starting with the shipped default settings. Presets and window positions cannot be saved.</translation>
    </message>
    <message>
        <source>同じ名前のﾌｧｲﾙがあります。</source>
        <translation>A file of the same name is in its place.</translation>
    </message>
    <message>
        <source>ﾌｫﾙﾀﾞを作れません。</source>
        <translation>The folder cannot be created.</translation>
    </message>
    <message>
        <source>ﾌｫﾙﾀﾞに書き込めません。</source>
        <translation>The folder is not writable.</translation>
    </message>
    <message>
        <source>%1 を作れません。</source>
        <translation>%1 cannot be created.</translation>
    </message>
</context>
<context>
    <name>RunPlan</name>
    <message>
        <source>出力先ﾌｫﾙﾀﾞを作れません: %1 (先の %2 の出力と同じ名前です)</source>
        <translation>Cannot make the target folder: %1 (the output of %2, earlier in the list, has that name)</translation>
    </message>
    <message>
        <source>出力先ﾌｫﾙﾀﾞを作れません: %1 (同じ名前のﾌｧｲﾙがあります)</source>
        <translation>Cannot make the target folder: %1 (a file of that name exists)</translation>
    </message>
    <message>
        <source>同じ名前のﾌｫﾙﾀﾞがあるため書き出せません: %1 (先の %2 の出力先です)</source>
        <translation>Cannot write, a folder has that name: %1 (the output folder of %2, earlier in the list)</translation>
    </message>
    <message>
        <source>同じ名前のﾌｫﾙﾀﾞがあるため書き出せません: %1</source>
        <translation>Cannot write, a folder has that name: %1</translation>
    </message>
    <message>
        <source>変換後のﾌｧｲﾙが変換元の写真を置き換えてしまうため、変換を始めません (%1 ﾌｧｲﾙ: %2)。
保存先ﾌｫﾙﾀﾞを変換元と別にするか、「同一ファイル名の上書禁止」か「番号を付けて別名で書き出す」を選んで下さい。</source>
        <translation>The converted files would replace the source photos, so the conversion does not start (%1 files: %2).
Choose a target folder other than the source folder, or tick &quot;Do not overwrite a file of the same name&quot; or &quot;add a number instead&quot;.</translation>
    </message>
</context>
<context>
    <name>SizeFormatPage</name>
    <message>
        <source>出力画像形式</source>
        <translation>Output format</translation>
    </message>
    <message>
        <source>JPEG</source>
        <translation>JPEG</translation>
    </message>
    <message>
        <source>プログレッシブJPEG</source>
        <translation>Progressive JPEG</translation>
    </message>
    <message>
        <source>BMP(非圧縮)</source>
        <translation>BMP (uncompressed)</translation>
    </message>
    <message>
        <source>TIFF(非圧縮)</source>
        <translation>TIFF (uncompressed)</translation>
    </message>
    <message>
        <source>TIFF(LZW圧縮)</source>
        <translation>TIFF (LZW)</translation>
    </message>
    <message>
        <source>GIF(256色)</source>
        <translation>GIF (256 colors)</translation>
    </message>
    <message>
        <source>PNG</source>
        <translation>PNG</translation>
    </message>
    <message>
        <source>JPEGオプション</source>
        <translation>JPEG options</translation>
    </message>
    <message>
        <source>圧縮品質係数(0～100)</source>
        <translation>Quality (0-100)</translation>
    </message>
    <message>
        <source>ダウンサンプリング</source>
        <translation>Chroma subsampling</translation>
    </message>
    <message>
        <source>1×1（なし）</source>
        <translation>1×1 (none)</translation>
    </message>
    <message>
        <source>2×1</source>
        <translation>2×1</translation>
    </message>
    <message>
        <source>2×2</source>
        <translation>2×2</translation>
    </message>
    <message>
        <source>同一ファイル名の上書禁止</source>
        <translation>Do not overwrite a file of the same name</translation>
    </message>
    <message>
        <source>出力画像サイズ</source>
        <translation>Output size</translation>
    </message>
    <message>
        <source>幅(pixel)</source>
        <translation>Width (pixels)</translation>
    </message>
    <message>
        <source>高さ(pixel)</source>
        <translation>Height (pixels)</translation>
    </message>
    <message>
        <source>サイズを４：３に制限する</source>
        <translation>Keep the size at 4:3</translation>
    </message>
    <message>
        <source>元写真の縦横比を維持する</source>
        <translation>Keep the photo&apos;s aspect ratio</translation>
    </message>
    <message>
        <source>トリミングする</source>
        <translation>Crop to fill</translation>
    </message>
    <message>
        <source>%1（拡張ページで選択）</source>
        <translation>%1 (chosen on the More page)</translation>
    </message>
    <message>
        <source>※大きさは「拡張」ページの長辺の長さで決めるので、ここの設定は使いません。</source>
        <translation>※The size comes from the long side set on the More page; these settings are not used.</translation>
    </message>
    <message>
        <source>※大きさは「拡張」ページの短辺の長さで決めるので、ここの設定は使いません。</source>
        <translation>※The size comes from the short side set on the More page; these settings are not used.</translation>
    </message>
</context>
<context>
    <name>TerminalAnswer</name>
    <message>
        <source>使い方: mivora [--lang ja|en] [ﾌﾟﾘｾｯﾄ.pro]

写真をﾌｫﾙﾀﾞごと一括変換するウィンドウを開きます (画面が必要です)。
ﾌﾟﾘｾｯﾄを指定すると、標準設定の代わりにそれを開きます。
画面なしで変換するには mivora-cli を使います (mivora-cli --help)。

オプション:
  --lang ja|en   表示の言語。既定は環境変数 MIVORA_LANG、無ければロケール (ja* は日本語)。
  --help, -h     この説明を表示します。
  --version      版を表示します。
</source>
        <translation>Usage: mivora [--lang ja|en] [preset.pro]

Opens the window that converts a whole folder of photos in one run (it needs a display).
Given a preset, it opens that one instead of the default preset.
To convert without a display, use mivora-cli (mivora-cli --help).

Options:
  --lang ja|en   The language shown. By default the MIVORA_LANG environment variable,
                 then the locale (ja* is Japanese).
  --help, -h     Show this help.
  --version      Show the version.
</translation>
    </message>
</context>
<context>
    <name>TiffDecoder</name>
    <message>
        <source>TIFF として読めません</source>
        <translation>not a readable TIFF</translation>
    </message>
    <message>
        <source>大きすぎます (上限 1 GiB)</source>
        <translation>too large (the limit is 1 GiB)</translation>
    </message>
    <message>
        <source>画素を読めません</source>
        <translation>cannot read the pixels</translation>
    </message>
</context>
<context>
    <name>WebpCodec</name>
    <message>
        <source>圧縮したﾃﾞｰﾀが WebP の上限 (区画ごとに 16 MiB まで) を超えます</source>
        <translation>the compressed data exceeds what WebP can hold (16 MiB a partition)</translation>
    </message>
    <message>
        <source>圧縮したﾃﾞｰﾀが WebP の上限 (最初の区画は 512 KiB まで) を超えます</source>
        <translation>the compressed data exceeds what WebP can hold (512 KiB in its first partition)</translation>
    </message>
    <message>
        <source>ﾒﾓﾘが足りません</source>
        <translation>not enough memory</translation>
    </message>
    <message>
        <source>WebP にできない大きさです</source>
        <translation>a size WebP cannot hold</translation>
    </message>
    <message>
        <source>ﾌｧｲﾙが WebP の上限 (4 GB) を超えます</source>
        <translation>the file exceeds WebP&apos;s limit (4 GB)</translation>
    </message>
    <message>
        <source>libwebp のｴﾗｰ %1</source>
        <translation>libwebp error %1</translation>
    </message>
    <message>
        <source>%1×%2 ﾋﾟｸｾﾙは WebP の上限 (幅も高さも %3 ﾋﾟｸｾﾙまで) を超えます</source>
        <translation>%1×%2 pixels exceed WebP&apos;s limit (at most %3 pixels wide and high)</translation>
    </message>
</context>
<context>
    <name>WebpDecoder</name>
    <message>
        <source>大きすぎます: %1 ﾊﾞｲﾄの WebP ﾌｧｲﾙは上限の %2 を超えます</source>
        <translation>too large: a WebP file of %1 bytes exceeds the limit of %2</translation>
    </message>
    <message>
        <source>ｱﾆﾒｰｼｮﾝにｺﾏがありません</source>
        <translation>the animation has no frames</translation>
    </message>
    <message>
        <source>WebP として読めません</source>
        <translation>not a readable WebP</translation>
    </message>
    <message>
        <source>WebP を復号できません (状態 %1)</source>
        <translation>WebP decode failed (status %1)</translation>
    </message>
    <message>
        <source>WebP ﾌｧｲﾙが途中で切れています</source>
        <translation>not a complete WebP file</translation>
    </message>
    <message>
        <source>大きすぎます (上限 1 GiB)</source>
        <translation>too large (the limit is 1 GiB)</translation>
    </message>
    <message>
        <source>WebP を復号できません</source>
        <translation>WebP decode failed</translation>
    </message>
</context>
<context>
    <name>basPictureResize</name>
    <message>
        <source>画像がありません</source>
        <translation>no picture</translation>
    </message>
    <message>
        <source>背景色が 0〜255 の外です (%1, %2, %3)</source>
        <translation>background color outside 0-255 (%1, %2, %3)</translation>
    </message>
    <message>
        <source>%1×%2 の画像を %3×%4 に合わせられません</source>
        <translation>cannot fit a %1×%2 picture into %3×%4</translation>
    </message>
</context>
<context>
    <name>frmAbout</name>
    <message>
        <source>現時点ではｼｽﾃﾑ情報を使用できません</source>
        <translation>System information is not available at this time</translation>
    </message>
    <message>
        <source>ﾊﾞｰｼﾞｮﾝ情報</source>
        <translation>About</translation>
    </message>
    <message>
        <source>ｼｽﾃﾑ情報(&amp;S)...</source>
        <translation>&amp;System Info...</translation>
    </message>
</context>
<context>
    <name>frmMain</name>
    <message>
        <source>参照...</source>
        <translation>Browse...</translation>
    </message>
    <message>
        <source>変換元フォルダ</source>
        <translation>Source folder</translation>
    </message>
    <message>
        <source>保存先フォルダ</source>
        <translation>Target folder</translation>
    </message>
    <message>
        <source>［入力］</source>
        <translation>[Input]</translation>
    </message>
    <message>
        <source>出力画像形式</source>
        <translation>Output Format</translation>
    </message>
    <message>
        <source>背景</source>
        <translation>Background</translation>
    </message>
    <message>
        <source>タイムスタンプ</source>
        <translation>Date Stamp</translation>
    </message>
    <message>
        <source>フレーム画像</source>
        <translation>Frame</translation>
    </message>
    <message>
        <source>その他</source>
        <translation>Other</translation>
    </message>
    <message>
        <source>&#x3000;実行(&amp;G)</source>
        <translation> &amp;Go</translation>
    </message>
    <message>
        <source>&#x3000;終了(&amp;E)</source>
        <translation> E&amp;xit</translation>
    </message>
    <message>
        <source>ﾍﾙﾌﾟ(&amp;H)</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>&#x3000;設定値の読込(&amp;O)</source>
        <translation> &amp;Open Preset</translation>
    </message>
    <message>
        <source>&#x3000;設定値の保存(&amp;S)</source>
        <translation> &amp;Save Preset</translation>
    </message>
    <message>
        <source>Mivora — フリーの写真一括変換ソフト (GPL-3.0-or-later)</source>
        <translation>Mivora — free batch photo converter (GPL-3.0-or-later)</translation>
    </message>
    <message>
        <source>変換元ﾌｫﾙﾀﾞ参照...</source>
        <translation>Source Folder...</translation>
    </message>
    <message>
        <source>変換元となる画像が保存されているﾌｫﾙﾀﾞを指定して下さい。</source>
        <translation>Choose the folder that holds the pictures to convert.</translation>
    </message>
    <message>
        <source>保存先ﾌｫﾙﾀﾞ参照...</source>
        <translation>Target Folder...</translation>
    </message>
    <message>
        <source>Resize後の画像を保存するﾌｫﾙﾀﾞを指定して下さい。</source>
        <translation>Choose the folder to save the resized pictures in.</translation>
    </message>
    <message>
        <source>現在の設定値を上書保存しますか？

設定値ﾌｧｲﾙ名：</source>
        <translation>Save the current settings over the preset?

Preset file: </translation>
    </message>
    <message>
        <source>閉じる...</source>
        <translation>Close...</translation>
    </message>
    <message>
        <source>拡張</source>
        <translation>More</translation>
    </message>
    <message>
        <source>プレビュー(&amp;P)</source>
        <translation>&amp;Preview</translation>
    </message>
    <message>
        <source>実行...</source>
        <translation>Run...</translation>
    </message>
    <message>
        <source>Main.htm</source>
        <extracomment>the help page&apos;s file in the Help folder; the English page is Main_en.htm</extracomment>
        <translation>Main_en.htm</translation>
    </message>
</context>
<context>
    <name>frmProgress</name>
    <message>
        <source>変換中です...</source>
        <translation>Converting...</translation>
    </message>
    <message>
        <source>処理中です。しばらくお待ちください。</source>
        <translation>Working. Please wait.</translation>
    </message>
    <message>
        <source>ｷｬﾝｾﾙ(&amp;C)</source>
        <translation>&amp;Cancel</translation>
    </message>
    <message>
        <source>閉じる(&amp;C)</source>
        <translation>&amp;Close</translation>
    </message>
    <message>
        <source>変換結果</source>
        <translation>Conversion result</translation>
    </message>
    <message>
        <source>変換できなかったﾌｧｲﾙがあります。</source>
        <translation>Some files could not be converted.</translation>
    </message>
    <message>
        <source>変換したﾌｧｲﾙ：%1</source>
        <translation>Converted files: %1</translation>
    </message>
    <message>
        <source>上書きしなかったﾌｧｲﾙ：%1</source>
        <translation>Files not overwritten: %1</translation>
    </message>
    <message>
        <source>変換できなかったﾌｧｲﾙ：%1</source>
        <translation>Files not converted: %1</translation>
    </message>
    <message>
        <source>(途中でｷｬﾝｾﾙしました)</source>
        <translation>(cancelled before the end)</translation>
    </message>
    <message>
        <source>ほか %1 ﾌｧｲﾙ</source>
        <translation>and %1 more files</translation>
    </message>
    <message>
        <source>読み込めないﾌｫﾙﾀﾞがあったので、その中は変換していません。</source>
        <translation>Some folders could not be read; nothing in them was converted.</translation>
    </message>
    <message>
        <source>読み込めないﾌｫﾙﾀﾞ：%1</source>
        <translation>Folders that could not be read: %1</translation>
    </message>
    <message>
        <source>同じ名前のﾌｧｲﾙがあったので、上書きしなかったﾌｧｲﾙがあります。</source>
        <translation>Some files were not written: a file of the same name was already there.</translation>
    </message>
    <message>
        <source>途中でｷｬﾝｾﾙしたので、変換していないﾌｧｲﾙがあります。</source>
        <translation>The run was cancelled: some files were not converted.</translation>
    </message>
    <message>
        <source>ｷｬﾝｾﾙで変換しなかったﾌｧｲﾙ：%1</source>
        <translation>Files left by the cancel: %1</translation>
    </message>
    <message>
        <source>残り約%1秒</source>
        <translation>About %1 s left</translation>
    </message>
    <message>
        <source>残り約%1分</source>
        <translation>About %1 min left</translation>
    </message>
    <message>
        <source>残り約%1時間%2分</source>
        <translation>About %1 h %2 min left</translation>
    </message>
    <message>
        <source>%1 (%2 ﾌｧｲﾙ)</source>
        <translation>%1 (%2 files)</translation>
    </message>
</context>
<context>
    <name>frmSelectFolder</name>
    <message>
        <source>新しいﾌｫﾙﾀﾞ名を入力して下さい。</source>
        <translation>Enter the new folder name.</translation>
    </message>
    <message>
        <source>フォルダ選択...</source>
        <translation>Select Folder...</translation>
    </message>
    <message>
        <source>ﾌｫﾙﾀﾞを選択して下さい。</source>
        <translation>Select a folder.</translation>
    </message>
    <message>
        <source>ｷｬﾝｾﾙ(&amp;C)</source>
        <translation>&amp;Cancel</translation>
    </message>
    <message>
        <source>ﾍﾙﾌﾟ(&amp;H)</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>新しくﾌｫﾙﾀﾞを作成する</source>
        <translation>New folder</translation>
    </message>
    <message>
        <source>ﾌｫﾙﾀﾞを削除する</source>
        <translation>Delete folder</translation>
    </message>
    <message>
        <source>空のﾌｫﾙﾀﾞのみ削除できます</source>
        <translation>Only an empty folder can be deleted</translation>
    </message>
    <message>
        <source>ﾌｫﾙﾀﾞ名を変更する</source>
        <translation>Rename folder</translation>
    </message>
    <message>
        <source>ﾌｫﾙﾀﾞの新規作成</source>
        <translation>New Folder</translation>
    </message>
    <message>
        <source>新しいフォルダ</source>
        <translation>New Folder</translation>
    </message>
    <message>
        <source>ﾌｫﾙﾀﾞの新規作成に失敗しました。</source>
        <translation>The folder could not be created.</translation>
    </message>
    <message>
        <source>このﾌｫﾙﾀﾞは削除できません。</source>
        <translation>This folder cannot be deleted.</translation>
    </message>
    <message>
        <source>ﾌｫﾙﾀﾞの削除</source>
        <translation>Delete Folder</translation>
    </message>
    <message>
        <source>ﾌｫﾙﾀﾞ名変更</source>
        <translation>Rename Folder</translation>
    </message>
    <message>
        <source>このﾌｫﾙﾀﾞの名前は変更できません。</source>
        <translation>This folder cannot be renamed.</translation>
    </message>
</context>
<context>
    <name>mivora-cli</name>
    <message>
        <source>
中断しています... (処理中のﾌｧｲﾙを書き終えます)
</source>
        <translation>
Stopping... (finishing the files in progress)
</translation>
    </message>
    <message>
        <source>mivora-cli: %1
使い方は mivora-cli --help で表示します。
</source>
        <translation>mivora-cli: %1
mivora-cli --help describes the usage.
</translation>
    </message>
    <message>
        <source>mivora-cli: 読み込めないﾌｫﾙﾀﾞを飛ばします: %1
</source>
        <translation>mivora-cli: skipping a folder that cannot be read: %1
</translation>
    </message>
</context>
<context>
    <name>frmHelp</name>
    <message>
        <source>ﾍﾙﾌﾟ - Mivora</source>
        <translation>Help - Mivora</translation>
    </message>
</context>
<context>
    <name>JpegRecompression</name>
    <message>
        <source>JPEGの無劣化変換は使えません: %1</source>
        <translation>Lossless JPEG recompression cannot apply: %1</translation>
    </message>
    <message>
        <source>日付を入れる</source>
        <translation>add the date</translation>
    </message>
    <message>
        <source>枠を付ける</source>
        <translation>add a frame</translation>
    </message>
    <message>
        <source>輪郭強調をする</source>
        <translation>sharpen</translation>
    </message>
    <message>
        <source>セーフゾーンに収める</source>
        <translation>fit the safe zone</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message>
        <source>%1ため</source>
        <translation>the run will %1</translation>
    </message>
    <message>
        <source>大きさが変わるため</source>
        <translation>the size changes</translation>
    </message>
    <message>
        <source>libjxl が受け付けません</source>
        <translation>libjxl does not take it</translation>
    </message>
</context>
<context>
    <name>JxlCodec</name>
    <message>
        <source>ﾒﾓﾘが足りません</source>
        <translation>out of memory</translation>
    </message>
    <message>
        <source>JPEG を復元できる形で保存できません</source>
        <translation>cannot store the JPEG so that it can be rebuilt</translation>
    </message>
    <message>
        <source>libjxl が読めない入力です</source>
        <translation>input libjxl cannot read</translation>
    </message>
    <message>
        <source>libjxl が対応していない入力です</source>
        <translation>input libjxl does not support</translation>
    </message>
    <message>
        <source>libjxl のｴﾗｰ %1</source>
        <translation>libjxl error %1</translation>
    </message>
    <message>
        <source>ﾌｧｲﾙを開けません</source>
        <translation>cannot open the file</translation>
    </message>
    <message>
        <source>libjxl を始められません</source>
        <translation>cannot start libjxl</translation>
    </message>
    <message>
        <source>JPEG XL のﾍｯﾀﾞｰが壊れています</source>
        <translation>broken JPEG XL header</translation>
    </message>
    <message>
        <source>JPEG XL を復号できません</source>
        <translation>JPEG XL decode failed</translation>
    </message>
    <message>
        <source>JPEG XL ﾌｧｲﾙが途中で切れています</source>
        <translation>not a complete JPEG XL file</translation>
    </message>
</context>
</TS>
