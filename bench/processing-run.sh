#!/usr/bin/env bash
# One processing run made with curl, as the processing bench's yardstick: upload each photo,
# post the signed task, poll every second until the result is ready, download it.
#   processing-run.sh BASE TASK OUT PHOTO...
# TASK is the task XML with "@URL1", "@URL2"... where the photos' addresses go. The
# application id and the signing key come in KELVO_APPLICATION_ID and KELVO_SIGNING_KEY.
set -euo pipefail
base=$1 template=$2 out=$3
shift 3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
task=$work/task.xml
cp "$template" "$task"

# The text of the first element of that name in an XML answer.
element() {
    sed -n "/<$1>/{s:.*<$1>\\(.*\\)</$1>.*:\\1:p;q}" <<<"$2"
}

n=1
for photo in "$@"; do
    url=$(curl -sS -F "img.jpg=@$photo;type=image/jpeg" "$base/upload.php/")
    if ! [[ $url =~ ^https?://.+\.(jpg|jpeg|png|gif)$ ]]; then
        echo "processing-run.sh: upload answered: $url" >&2
        exit 1
    fi
    sed -i "s|@URL$n<|$url<|" "$task"
    n=$((n + 1))
done

sign=$(openssl dgst -sha1 -hmac "$KELVO_SIGNING_KEY" -r "$task" | cut -d' ' -f1)
answer=$(curl -sS -d "app_id=$KELVO_APPLICATION_ID" --data-urlencode "data@$task" \
    -d "sign_data=$sign" "$base/addtask")
id=$(element request_id "$answer")
if [ -z "$id" ]; then
    echo "processing-run.sh: add task answered: $answer" >&2
    exit 1
fi

while :; do
    poll=$(curl -sS "$base/getresult?request_id=$id")
    if [ -n "$(element thumb1_url "$poll")" ]; then
        curl -sS -f -o "$out" "$(element result_url "$poll")"
        exit 0
    fi
    case $(element status "$poll") in
    OK | InProgress) sleep 1 ;;
    *)
        echo "processing-run.sh: poll answered: $poll" >&2
        exit 1
        ;;
    esac
done
