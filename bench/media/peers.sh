#!/usr/bin/env bash
# The peers of media_bench on the inputs it left in /tmp/pictavo-media-bench: python3-opencv's
# cv2.dnn on the same tiny models (CPU), ImageMagick's Lanczos resize with unsharp, and curl -o
# of the same 200 MB file (start media_bench's download first, or any server on the folder).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
fixtures="$here/../../tests/fixtures/media"
folder=/tmp/pictavo-media-bench
/usr/bin/python3 - "$fixtures" "$folder/input.png" <<'PY'
import sys, time, cv2
fixtures, picture = sys.argv[1], sys.argv[2]
rgb = cv2.cvtColor(cv2.imread(picture), cv2.COLOR_BGR2RGB)
for side in (320, 1024):
    net = cv2.dnn.readNetFromONNX(f"{fixtures}/tiny_matting_{side}.onnx")
    net.setPreferableBackend(cv2.dnn.DNN_BACKEND_OPENCV)
    net.setPreferableTarget(cv2.dnn.DNN_TARGET_CPU)
    def once():
        net.setInput(cv2.dnn.blobFromImage(rgb, 1 / 255, (side, side), (0, 0, 0), False, False))
        return net.forward("activation_out")
    once()
    n, t = 0, time.perf_counter()
    while time.perf_counter() - t < 2:
        once(); n += 1
    print(f"peer cv2.dnn {side}: {(time.perf_counter() - t) / n * 1000:.2f} ms")
PY
start=$(date +%s.%N)
convert "$folder/input.png" -filter Lanczos -resize 200% -unsharp 0x2.2+0.45 "$folder/magick-4k.png"
end=$(date +%s.%N)
echo "peer ImageMagick 1080p->4K (incl. PNG read/write): $(echo "($end - $start) * 1000" | bc) ms"
convert "$folder/input.png" "$folder/input.ppm"
start=$(date +%s.%N)
convert "$folder/input.ppm" -filter Lanczos -resize 200% -unsharp 0x2.2+0.45 "$folder/magick-4k.ppm"
end=$(date +%s.%N)
echo "peer ImageMagick 1080p->4K (PPM in and out): $(echo "($end - $start) * 1000" | bc) ms"
if [ -d "$folder/server" ]; then
    port_file=$(mktemp)
    /usr/bin/python3 "$fixtures/model_server.py" --root "$folder/server" --log /dev/null \
        --rules "$folder/no-rules.json" > "$port_file" &
    pid=$!
    sleep 1
    port=$(head -1 "$port_file")
    curl -s -o "$folder/curl.bin" -w "peer curl -o 200 MB: %{time_total} s\n" \
        "http://127.0.0.1:$port/models/blob.bin"
    kill "$pid"
fi
